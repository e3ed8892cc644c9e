/*
 * Checks the text written for Extended values: 15 significant digits, plain or scientific
 * notation, and the decimal separator. Most checks go through a helper that hands format_float the
 * separator directly, while FloatToStr is tested under a scoped global separator. A table covers
 * rounding and the ends of the range, and separate tests cover the switch of notation, infinities
 * and NaN, and reading the text back.
 */
#include <limits>

#include "rtl/decimal_separator.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"
#include "support.h"

namespace {

using rtl::Extended;

struct Shown {
    Extended value;
    const char* text;
};

// format_float returns the number of characters it put into the buffer, and the string is built
// from that count, so no terminator is needed.
std::u16string format(Extended value, char16_t separator = u',') {
    char16_t buffer[rtl::float_text_capacity];
    return std::u16string(buffer, rtl::format_float(value, separator, buffer));
}

// In the rows that round twice, 0,1234567890123454999 has 4 as its 16th digit, yet 18 digits make
// it 0,123456789012345500 and the 5 then rounds up to ...346. The value ending in 4899 becomes
// ...5490 at 18 digits and stays at ...345.
const Shown shown[] = {
    {1 / 3.0L, "0,333333333333333"},
    {2 / 3.0L, "0,666666666666667"},
    {10 / 4.0L, "2,5"},
    {-3, "-3"},
    {-5 * 0.0L, "0"},
    {1e14L, "100000000000000"},
    {1e15L - 1, "999999999999999"},
    {1e15L, "1E15"},
    {1e16L, "1E16"},
    {1e21L, "1E21"},
    {1234567890123456, "1,23456789012346E15"},
    {(1e10L - 1) * (1e10L - 1), "9,999999998E19"},
    {1 / 1024.0L, "0,0009765625"},
    {1 / 1e4L, "0,0001"},
    {1 / 1e5L, "1E-5"},
    {123 / 1e7L, "1,23E-5"},
    {12, "12"},
    {-0.5L, "-0,5"},
    {100, "100"},
    {1e8L * 1e32L, "1E40"},
    {1e20L * 1e300L, "1E320"},
    // The 16th digit alone decides: 5 rounds up, and a carry leaves a single 1.
    {1234567890123455 / 1e16L, "0,123456789012346"},
    {1234567890123454899 / 1e19L, "0,123456789012345"},
    {99999999999999950, "1E17"},
    {9999999999999994899ULL / 1e4L, "999999999999999"},
    // Rounding to 18 digits first can make the 16th digit a 5.
    {1234567890123454999 / 1e19L, "0,123456789012346"},
    {9999999999999994999ULL / 1e4L, "1E15"},
    {9999999999999995 / 1e1L, "1E15"},
    // Range ends: the smallest normal value, the largest value, and below normal.
    {std::numeric_limits<Extended>::min(), "3,36210314311209E-4932"},
    {std::numeric_limits<Extended>::max(), "1,18973149535723E4932"},
    {-std::numeric_limits<Extended>::max(), "-1,18973149535723E4932"},
    {std::numeric_limits<Extended>::denorm_min(), "0"},
    {-std::numeric_limits<Extended>::min() / 2, "0"},
};

class FloatToStrShows : public testing::TestWithParam<Shown> {};

TEST_P(FloatToStrShows, Text) {
    EXPECT_EQ(format(GetParam().value), test::u16(GetParam().text))
        << test::hex_bits(GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, FloatToStrShows, testing::ValuesIn(shown));

TEST(FloatToStr, PlainAndScientificThresholds) {
    // Decided after rounding to 15 digits.
    EXPECT_EQ(format(1e15L - 0.6L), u"999999999999999");
    // 999999999999999,5 has 5 as its 16th digit and carries to 1E15, which is written in
    // scientific form; with ,4 the line above stays plain.
    EXPECT_EQ(format(1e15L - 0.5L), u"1E15");
    EXPECT_EQ(format(99999 / 1e9L), u"9,9999E-5");
    // The value is just under 0,0001 and would be scientific by itself, but it rounds up to 0,0001
    // first and is then written plain.
    EXPECT_EQ(format(999999999999999999 / 1e22L), u"0,0001");
}

TEST(FloatToStr, WritesTheCurrentSeparator) {
    {
        // The inner block ends this guard before the next one is made, so each FloatToStr call
        // sees exactly one of the two separators.
        const rtl::ScopedDecimalSeparator separator(u'.');
        EXPECT_EQ(rtl::FloatToStr(3.5L), u"3.5");
        EXPECT_EQ(rtl::FloatToStr(123 / 1e7L), u"1.23E-5");
    }
    const rtl::ScopedDecimalSeparator separator(u',');
    EXPECT_EQ(rtl::FloatToStr(3.5L), u"3,5");
}

TEST(FloatToStr, ValuesTheArithmeticNeverYieldsStillGiveText) {
    EXPECT_EQ(format(std::numeric_limits<Extended>::infinity()), u"INF");
    EXPECT_EQ(format(-std::numeric_limits<Extended>::infinity()), u"-INF");
    EXPECT_EQ(format(std::numeric_limits<Extended>::quiet_NaN()), u"NAN");
}

// Only the text has to survive, not the value: 1/3 is written as 0,333333333333333, which reads
// back as a slightly different number with the same 15 digits.
TEST(FloatToStr, WhatItWritesReadsBackToTheSameText) {
    const Extended values[] = {1 / 3.0L,
                               2 / 3.0L,
                               1e-5L,
                               1234567890123456,
                               1e300L * 1e300L,
                               std::numeric_limits<Extended>::max(),
                               0.1L,
                               7 / 9e-30L};
    for (Extended value : values) {
        const std::u16string text = format(value);
        const auto back = rtl::try_str_to_float(text, u',');
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(back.has_value()) << rtl::to_utf8(text);
        EXPECT_EQ(format(*back), text);
    }
}

} // namespace
