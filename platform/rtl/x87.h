// The x87 precision control. Wine starts threads at 53-bit precision, which would silently
// round every extended result to double; the program checks and restores 64-bit precision.
#pragma once

namespace rtl {

// True when the x87 rounds to the full 64-bit significand.
bool x87_precision_is_extended() noexcept;

// Sets the x87 precision control to 64 bits; returns whether it had to change it.
bool ensure_x87_extended_precision() noexcept;

} // namespace rtl
