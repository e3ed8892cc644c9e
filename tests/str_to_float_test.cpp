/*
 * Checks the conversion of decimal text to an extended value, down to the last bit. Two tables
 * feed parameterized tests that call try_str_to_float with a comma as separator: one lists texts
 * with their expected values, the other texts that must give no value. Single tests then cover the
 * exponent digits, the range and the sign. The last one goes through StrToFloat, which takes the
 * current separator and throws instead of returning nothing.
 */
#include <limits>
#include <optional>
#include <string>

#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/str_to_float.h"
#include "support.h"

namespace {

using rtl::Extended;

// In the table 1,5E4000 is 15 * 10^3999, and 3999 = 31 + 384 + 3584 gives its three factors. The L
// suffix is needed because 1e3584 does not fit a double.
struct Accepted {
    const char* text;
    Extended value;
};

// Expected values spell out the conversion: the digits as one integer, then the factors
// 10^(m mod 32), 10^(32 * ((m div 32) mod 16)) and 10^(512 * (m div 512)), each step rounded.
const Accepted accepted[] = {
    {"0", 0},
    {"7", 7},
    {",", 0},
    {"5,", 5},
    {",5", 5 / 10.0L},
    {"1,5", 15 / 10.0L},
    {" 12 ", 12},
    {"   +7", 7},
    {"-3", -3},
    {"1,5e3", 1500},
    {"2E+2", 200},
    {"5E", 5},
    {"5E-", 5},
    {"25E-1", 25 / 10.0L},
    {"0,1", 1 / 10.0L},
    {"0,000001", 1 / 1e6L},
    {"123,456", 123456 / 1e3L},
    {"1E-5", 1 / 1e5L},
    {"1E40", 1e8L * 1e32L},
    {"1E0499", 1e19L * 1e480L},
    {"1E500", 1e20L * 1e480L},
    {"1,5E4000", 15 * 1e31L * 1e384L * 1e3584L},
    {"3E-4000", 3 / 1e416L / 1e3584L},
    {"-0,25", -(25 / 100.0L)},
    // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2: the even one wins.
    {"18446744073709551617", 0x1p64L},
    {"1E-4940", 1 / 1e12L / 1e320L / 1e4608L}, // subnormal
};

class StrToFloatAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(StrToFloatAccepts, BitForBit) {
    const auto value = rtl::try_str_to_float(test::u16(GetParam().text), u',');
    ASSERT_TRUE(value.has_value()) << GetParam().text;
    EXPECT_EQ(test::hex_bits(*value), test::hex_bits(GetParam().value)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, StrToFloatAccepts, testing::ValuesIn(accepted));

// Only spaces may surround the number, so tabs and no-break spaces fail, as do digits outside
// ASCII. 1E4933 is well formed but too large.
const char* const rejected[] = {
    "",     " ",      "+",      "-",       "E5",  "e",      "1 000",   "1.5",
    "1,5,", "1,,",    "- 5",    "+-1",     "5 -", "1E+-5",  "1E 5",    "1e5e",
    "1E5,", "0x10",   "1\t",    "\t1",     "inf", "nan",    "1E5000",  "1E-5000",
    "1a",   "\u0661", "\uff15", "1\u00a0", "1;",  "1E4933", "-1E4933",
};

class StrToFloatRejects : public testing::TestWithParam<const char*> {};

TEST_P(StrToFloatRejects, AsConversionFailure) {
    const std::u16string text = test::u16(GetParam());
    EXPECT_FALSE(rtl::try_str_to_float(text, u',').has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Table, StrToFloatRejects, testing::ValuesIn(rejected));

TEST(StrToFloat, ExponentDigitsStopAtMagnitude500) {
    EXPECT_TRUE(rtl::try_str_to_float(u"1E0499", u',').has_value());
    EXPECT_TRUE(rtl::try_str_to_float(u"1E00000500", u',').has_value());
    EXPECT_FALSE(rtl::try_str_to_float(u"1E5000", u',').has_value()); // the last 0 is left over
    // Zero times any power would be in range, so this fails for the leftover digit alone.
    EXPECT_FALSE(rtl::try_str_to_float(u"0E5000", u',').has_value());
}

TEST(StrToFloat, RangeLimits) {
    // The integer itself may leave the range: 4933 nines.
    EXPECT_FALSE(rtl::try_str_to_float(std::u16string(4933, u'9'), u',').has_value());
    // Dividing by 10^5120 or more, an infinite factor, gives zero.
    const auto zero = rtl::try_str_to_float(u"0," + std::u16string(5119, u'0') + u"1", u',');
    // The text has 5120 decimals, a scale that exponent digits alone cannot reach.
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(test::hex_bits(*zero), test::hex_bits(0));
    const auto largest = rtl::try_str_to_float(u"1,18973149535723176E4932", u',');
    ASSERT_TRUE(largest.has_value());
    // An infinite result would fail here.
    EXPECT_LE(*largest, std::numeric_limits<Extended>::max());
}

TEST(StrToFloat, SignIsAppliedLast) {
    const auto value = rtl::try_str_to_float(u"-0", u',');
    ASSERT_TRUE(value.has_value());
    // Compared as bits, because -0 and 0 are equal as numbers.
    EXPECT_EQ(test::hex_bits(*value), test::hex_bits(-0.0L));
}

TEST(StrToFloat, UsesTheCurrentSeparatorAndQuotesTheTextOnFailure) {
    std::optional<rtl::ScopedDecimalSeparator> separator(std::in_place, u'.');
    EXPECT_EQ(rtl::StrToFloat(u"3.5"), 3.5L);
    try {
        rtl::StrToFloat(u"0,5");
        FAIL();
    } catch (const rtl::ConvertError& e) {
        EXPECT_EQ(e.message(), u"'0,5' is not a valid floating point value");
    }
    // emplace destroys the first guard before it builds the second, so the two never overlap.
    separator.emplace(u',');
    EXPECT_EQ(rtl::StrToFloat(u"3,5"), 3.5L);
    EXPECT_THROW(rtl::StrToFloat(u"3.5"), rtl::ConvertError);
    try {
        rtl::StrToFloat(u"");
        FAIL();
    } catch (const rtl::ConvertError& e) {
        EXPECT_EQ(e.message(), u"'' is not a valid floating point value");
    }
}

} // namespace
