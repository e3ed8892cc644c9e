// The key table: each mapped character acts exactly as its button; every other does nothing.
#include <string>

#include "support.h"

namespace {

void expect_same(const script::Outcome& a, const script::Outcome& b, const std::string& what) {
    EXPECT_EQ(a.display, b.display) << what;
    EXPECT_EQ(a.operador, b.operador) << what;
    EXPECT_EQ(a.numero, b.numero) << what;
    EXPECT_EQ(a.concatenar, b.concatenar) << what;
    EXPECT_EQ(a.boxes, b.boxes) << what;
    EXPECT_EQ(a.clipboard, b.clipboard) << what;
}

struct Mapped {
    int code;
    const char* button;
};

const Mapped mapped[] = {
    {8, "Sbtbackspace"}, {43, "Sbtsomar"},   {45, "Sbtsubtrair"}, {42, "Sbtmultiplicar"},
    {47, "Sbtdividir"},  {44, "Sbtvirgula"}, {13, "Sbtigual"},    {61, "Sbtigual"},
    {27, "Sbtce"},       {48, "Sbt0"},       {53, "Sbt5"},        {57, "Sbt9"},
};

TEST(Keyboard, EachMappedKeyActsAsItsButton) {
    // Prefixes that leave a number being typed, a pending operator and a finished value.
    const char* const prefixes[] = {"", "12+3", "7/", "4*2=", "9/0"};
    for (const auto& m : mapped) {
        for (const char* prefix : prefixes) {
            const std::string p = prefix;
            const auto by_key = test::run(p + "{key:" + std::to_string(m.code) + "}");
            const auto by_click = test::run(p + "{click:" + m.button + "}");
            expect_same(by_key, by_click, p + " key " + std::to_string(m.code));
        }
    }
}

TEST(Keyboard, UnmappedCharactersDoNothing) {
    // ".", letters, blank, Tab, line feed, Ctrl+A/Z, DEL, other digits, surrogates, U+FFFF.
    const int codes[] = {0,      1,      9,      10,     26,     32,     46,
                         65,     69,     97,     101,    127,    160,    0x0661,
                         0x0966, 0xFF10, 0xFF15, 0xD83D, 0xDE00, 0xFFFD, 0xFFFF};
    // With a selection and text on the clipboard, for the codes next to the clipboard keys.
    const char* const prefixes[] = {"", "12+3", "1,5", "{paste:7}12{select:0,1}"};
    for (const char* prefix : prefixes) {
        const auto before = test::run(prefix);
        for (int code : codes) {
            const auto after =
                test::run(std::string(prefix) + "{key:" + std::to_string(code) + "}");
            expect_same(after, before, std::string(prefix) + " key " + std::to_string(code));
        }
    }
}

TEST(Keyboard, TypedSequencesComputeAsClicks) {
    EXPECT_EQ(test::run("12+3{key:13}").display, u"15");
    EXPECT_EQ(test::run("12+3=").display, u"15");
    EXPECT_EQ(test::run("5+3{key:27}").operador, u"+");
    // No key acts as "C".
    EXPECT_EQ(test::run("5+3{key:27}").numero, 5);
}

} // namespace
