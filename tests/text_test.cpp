// Offsets in UTF-16 units and in code points, as the GTK shell converts selections.
#include <gtest/gtest.h>

#include "rtl/text.h"

namespace {

TEST(Text, OffsetsInUnitsAndCodePointsMeetAtEveryCharacter) {
    // "a", U+1F600 (a pair), a lone low surrogate, "b", a lone high surrogate at the end.
    const std::u16string text = u"a\xD83D\xDE00\xDC00"
                                u"b\xD800";
    const struct {
        std::size_t units;
        std::size_t code_points;
    } starts[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
    for (const auto& s : starts) {
        EXPECT_EQ(rtl::code_points_in(text, s.units), s.code_points) << s.units;
        EXPECT_EQ(rtl::units_of_code_points(text, s.code_points), s.units) << s.code_points;
    }
}

TEST(Text, OffsetsStopAtTheTextsEnd) {
    const std::u16string text = u"x\xD83D\xDE00";
    EXPECT_EQ(rtl::code_points_in(text, 99), 2u);
    EXPECT_EQ(rtl::units_of_code_points(text, 99), 3u);
    // A high surrogate cut from its pair counts as a character of its own.
    EXPECT_EQ(rtl::code_points_in(text, 2), 2u);
    EXPECT_EQ(rtl::code_points_in(u"", 5), 0u);
    EXPECT_EQ(rtl::units_of_code_points(u"", 5), 0u);
}

} // namespace
