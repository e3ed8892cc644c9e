// Text to number.
#pragma once

#include <optional>
#include <string_view>

#include "rtl/extended.h"

namespace rtl {

// Reads text as: blanks (U+0020), an optional sign, a mantissa of digits with at most one
// decimal separator (at least one digit or the separator), an optional exponent ("E" or "e",
// optional sign, digits read until their magnitude reaches 500), blanks, the end. The mantissa
// digits form one integer (value * 10 + digit, each step rounded), scaled by ten to the
// exponent less the count of fraction digits (see scale_by_power_of_ten); the sign comes last.
// Only ASCII counts. nullopt for any other text, and when the integer or the scaled value
// leaves the extended range. Never allocates.
std::optional<Extended> try_str_to_float(std::u16string_view text, char16_t separator) noexcept;

// The same with the current decimal separator; throws ConvertError quoting the text.
Extended StrToFloat(std::u16string_view text);

} // namespace rtl
