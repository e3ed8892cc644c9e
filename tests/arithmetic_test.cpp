/*
 * Checks the four basic operations on extended values and the narrowing of a result to double.
 * Tiny and inexact results must come back without an error, while overflow, division by zero and
 * zero by zero each throw their own error type, whose message is compared too.
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include "rtl/arithmetic.h"
#include "rtl/errors.h"
#include "rtl/x87.h"
#include "support.h"

namespace {

using rtl::Extended;
constexpr Extended max_extended = std::numeric_limits<Extended>::max();

// 1e18 lies between 2^59 and 2^60, so 1e18 + 1 needs 60 significant bits.
TEST(Arithmetic, ComputesInFullExtendedPrecision) {
    EXPECT_TRUE(rtl::x87_precision_is_extended());
    // Exact only with a 64-bit significand: at 53 bits the 1 would be lost.
    EXPECT_EQ(rtl::subtract(rtl::add(1e18L, 1), 1e18L), 1);
    EXPECT_EQ(rtl::multiply(3, 7), 21);
    EXPECT_EQ(rtl::divide(10, 4), 2.5L);
}

TEST(Arithmetic, OverflowIsAFailureWithItsMessage) {
    EXPECT_THROW(rtl::multiply(max_extended, 2), rtl::OverflowError);
    EXPECT_THROW(rtl::add(max_extended, max_extended), rtl::OverflowError);
    EXPECT_THROW(rtl::subtract(-max_extended, max_extended), rtl::OverflowError);
    EXPECT_THROW(rtl::divide(max_extended, 0.5L), rtl::OverflowError);
    // FAIL is reached only if nothing was thrown.
    try {
        rtl::multiply(max_extended, max_extended);
        FAIL();
    } catch (const rtl::Error& e) {
        EXPECT_EQ(e.message(), u"Floating point overflow");
    }
}

// The dividend decides the error: 7 / 0 is a division by zero, 0 / 0 an invalid operation. The
// sign of a zero changes neither.
TEST(Arithmetic, DivisionByZeroAndZeroByZero) {
    try {
        rtl::divide(7, 0);
        FAIL();
    } catch (const rtl::ZeroDivideError& e) {
        EXPECT_EQ(e.message(), u"Floating point division by zero");
    }
    EXPECT_THROW(rtl::divide(-7, -0.0L), rtl::ZeroDivideError);
    try {
        rtl::divide(0, 0);
        FAIL();
    } catch (const rtl::InvalidOpError& e) {
        EXPECT_EQ(e.message(), u"Invalid floating point operation");
    }
    EXPECT_THROW(rtl::divide(-0.0L, 0), rtl::InvalidOpError);
}

TEST(Arithmetic, UnderflowAndInexactPassSilently) {
    const Extended tiny = std::numeric_limits<Extended>::min();
    EXPECT_GT(rtl::divide(tiny, 1e10L), 0); // subnormal
    EXPECT_EQ(rtl::multiply(tiny, tiny), 0);
    EXPECT_NO_THROW(rtl::divide(1, 3));
}

TEST(Arithmetic, StoringIntoADoubleRoundsAndChecksItsRange) {
    EXPECT_EQ(rtl::to_double(1.0L / 3), 1.0 / 3);
    EXPECT_EQ(rtl::to_double(0x1.00000000000008p0L), 1.0); // tie goes to even
    // One and a half units of the last double bit above 1: a tie again, and the even neighbour is
    // now the upper one.
    EXPECT_EQ(rtl::to_double(0x1.00000000000018p0L), 0x1.0000000000002p0);
    EXPECT_EQ(rtl::to_double(static_cast<Extended>(DBL_MAX)), DBL_MAX);
    EXPECT_THROW(rtl::to_double(1e309L), rtl::OverflowError);
    EXPECT_THROW(rtl::to_double(-1e320L), rtl::OverflowError);
    EXPECT_EQ(rtl::to_double(1e-320L), 1e-320); // subnormal double
    // Below the smallest subnormal double, the value becomes zero instead of an error.
    EXPECT_EQ(rtl::to_double(1e-400L), 0);
    EXPECT_TRUE(std::signbit(rtl::to_double(-0.0L)));
}

} // namespace
