// The decimal separator of both conversions: the run time's one piece of global state.
// Changeable at any time; a change counts from the next conversion on.
#pragma once

namespace rtl {

inline constexpr char16_t default_decimal_separator = u'.';

char16_t decimal_separator() noexcept;
void set_decimal_separator(char16_t separator) noexcept;

} // namespace rtl
