// The 80-bit x87 extended format that every computation of the calculator uses.
#pragma once

#include <limits>

namespace rtl {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384);

} // namespace rtl
