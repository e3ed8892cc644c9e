// Checked extended arithmetic. The compiler does not honour FENV_ACCESS, so failures are
// found by testing operands and results, never by reading the FPU's flags. Rounding is to
// nearest; underflow and inexact results are not failures. Operands are finite.
#pragma once

#include "rtl/extended.h"

namespace rtl {

// Each throws OverflowError when the exact result is beyond the extended range.
Extended add(Extended a, Extended b);
Extended subtract(Extended a, Extended b);
Extended multiply(Extended a, Extended b);

// Also throws ZeroDivideError for x / 0 with x non-zero and InvalidOpError for 0 / 0.
Extended divide(Extended dividend, Extended divisor);

// Rounds to the nearest double, ties to even; OverflowError when that is beyond the double
// range. A value too small for a double becomes a subnormal or zero.
double to_double(Extended value);

} // namespace rtl
