// A reference for the two number conversions, worked step by step with MPFR at 64 bits of
// precision in the x87 extended exponent range, subnormals included, so that every step is
// rounded exactly once to nearest even. It shares no code with the run time but the plain
// description of the format (rtl/extended_bits.h): its own reader, its own powers of ten, its
// own digit rounding and layout. Values travel as raw 80-bit patterns so that the model needs
// no long double arithmetic of the compiler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/extended_bits.h"

namespace model {

using Bits80 = rtl::ExtendedBits;

// The value of a display text, or nullopt when the text is not a number (including when a
// step leaves the extended range).
std::optional<Bits80> read_number(std::u16string_view text, char16_t separator);

// The display text of a finite, canonical value (normal with its integer bit, or subnormal).
std::u16string write_number(Bits80 value, char16_t separator);

// "sign exponent:significand" in hex, for failure reports.
std::string hex(Bits80 value);

// The value nearest to a decimal text of the form [-]digits[E[-]digits], rounded once to the
// extended format: a source of inputs that does not depend on either conversion.
Bits80 nearest(std::string_view decimal);

// The canonical value `steps` places above (or below, when negative) a finite value, moving
// through zero and the subnormals; stays finite.
Bits80 step_away(Bits80 value, int steps);

} // namespace model
