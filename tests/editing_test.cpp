// Digit entry, the comma, "<--" and "CE": they edit the display text and nothing else.
#include <string>

#include "support.h"

namespace {

struct Case {
    const char* script;
    const char* display;
    bool concatenar;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

const Case cases[] = {
    // A lone "0" gives way to the first digit; nothing else is treated as empty.
    {"7", "7", true},
    {"0", "0", true},
    {"000", "0", true},
    {",", "0,", true},
    {",05", "0,05", true},
    {"{text:-0}5", "-05", true},
    {"{text:00}5", "005", true},
    {"{text: 0}5", " 05", true},
    // After a finished value the next digit or comma starts a new number.
    {"12+3", "3", true},
    {"{text:1E20}=7", "7", true},
    {"{text:1E20}5", "1E205", true},
    {"2,5+,", "0,", true},
    {"2,5+,5", "0,5", true},
    // One comma at most; only "," counts.
    {"1,5,", "1,5", true},
    {"1,,", "1,", true},
    {"{text:1,5E20},", "1,5E20", true},
    {"{text:1E20},", "1E20,", true},
    {"{text:1.5},", "1.5,", true},
    // Backspace drops the last code unit and never puts a "0" back.
    {"123{key:8}", "12", true},
    {",{key:8}", "0", true},
    {"{key:8}", "", true},
    {"{key:8}{key:8}", "", true},
    {"{key:8}4", "4", true},
    {"{key:8},", ",", true},
    {"5+{key:8},", "0,", true},
    {"{key:8}{key:27}", "0", true},
    {"{text:1E20}={key:8}", "1E2", false},
    {"{text:1E20}={key:8}7", "7", true},
    // "CE" and "C" leave concatenar alone; the next digit replaces their "0" either way.
    {"5+{key:27}", "0", false},
    {"5+{click:Sbtc}", "0", false},
    {"5+{click:Sbtc}7", "7", true},
    {"5+{click:Sbtc},", "0,", true},
    {"58{click:Sbtce},", "0,", true},
};

class Editing : public testing::TestWithParam<Case> {};

TEST_P(Editing, DisplayAndMode) {
    const script::Outcome out = test::run(GetParam().script);
    EXPECT_EQ(out.display, test::u16(GetParam().display));
    EXPECT_EQ(out.concatenar, GetParam().concatenar);
    EXPECT_TRUE(out.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Scripts, Editing, testing::ValuesIn(cases));

TEST(Editing, WorksWithTheOperators) {
    EXPECT_EQ(test::run("12+{key:8}=").display, u"13");
    EXPECT_EQ(test::run("5+3{key:27}4=").display, u"9");
    EXPECT_EQ(test::run("5+{key:27}=").display, u"5");
    const script::Outcome shortened = test::run("{text:1E20}={key:8}+");
    EXPECT_EQ(shortened.numero, 100);
    EXPECT_EQ(shortened.operador, u"+");
}

TEST(Editing, EntriesHaveNoLengthLimit) {
    const std::string forty = "1234567890123456789012345678901234567890";
    EXPECT_EQ(test::run(forty).display, test::u16(forty));
    const std::string many(5000, '7');
    EXPECT_EQ(test::run(many).display.size(), many.size());
}

TEST(Editing, BackspaceSplittingASurrogatePairLeavesAnyTextAlone) {
    const script::Outcome out = test::run("{text:1\xF0\x9F\x98\x80}{key:8}");
    ASSERT_EQ(out.display.size(), 2u);
    EXPECT_EQ(out.display[1], 0xD83D);
    EXPECT_EQ(test::run("{text:1\xF0\x9F\x98\x80}{key:8}{key:8}{key:8}").display, u"");
}

} // namespace
