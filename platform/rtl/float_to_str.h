// Number to text, in the general format with at most 15 significant digits.
#pragma once

#include <cstddef>
#include <string>

#include "rtl/extended.h"

namespace rtl {

// Longest text format_float writes: "-d,ddddddddddddddE-4951".
inline constexpr std::size_t float_text_capacity = 32;

// Writes value into out and returns the length. Zero and values below the normal range give
// "0". Otherwise the magnitude is scaled (scale_by_power_of_ten) to an 18-digit integer,
// rounded to nearest even, then cut to 15 digits by the 16th digit alone (5 or more rounds
// up); trailing zeros go. Plain form for decimal exponents -3 to 15 (0.d1..dk x 10^e),
// scientific "d,ddE<e-1>" beyond. Infinities and NaNs, which checked arithmetic never yields,
// give "INF", "-INF" and "NAN". Does not throw, never allocates.
std::size_t format_float(Extended value, char16_t separator,
                         char16_t (&out)[float_text_capacity]) noexcept;

// The same with the current decimal separator.
std::u16string FloatToStr(Extended value);

} // namespace rtl
