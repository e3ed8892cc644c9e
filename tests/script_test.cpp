// The key script language of the scripted tool.
#include "json.h"
#include "support.h"

namespace {

TEST(Script, TokensAndLiteralCharacters) {
    const auto parsed = script::parse(u"1{{{key:13}{click:Sbtc}{text:a\\}b\\\\}{sep:.}}");
    const auto& steps = std::get<std::vector<script::Step>>(parsed);
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(std::get<script::TypeKey>(steps[0]).code, u'1');
    EXPECT_EQ(std::get<script::TypeKey>(steps[1]).code, u'{');
    EXPECT_EQ(std::get<script::TypeKey>(steps[2]).code, 13);
    EXPECT_EQ(std::get<script::ClickButton>(steps[3]).name, u"Sbtc");
    EXPECT_EQ(std::get<script::SetText>(steps[4]).text, u"a}b\\");
    EXPECT_EQ(std::get<script::SetSeparator>(steps[5]).separator, u'.');
    EXPECT_EQ(std::get<script::TypeKey>(steps[6]).code, u'}');
}

TEST(Script, ClipboardTokensAreTheClipboardKeys) {
    // Five tokens give six steps: a paste with its own text first sets the clipboard and then
    // types the same key, 22, as the plain paste.
    const auto parsed = script::parse(u"{copy}{cut}{paste}{paste:a\\\\}{select:0,123456789}");
    const auto& steps = std::get<std::vector<script::Step>>(parsed);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(std::get<script::TypeKey>(steps[0]).code, 3);
    EXPECT_EQ(std::get<script::TypeKey>(steps[1]).code, 24);
    EXPECT_EQ(std::get<script::TypeKey>(steps[2]).code, 22);
    EXPECT_EQ(std::get<script::SetClipboard>(steps[3]).text, u"a\\");
    EXPECT_EQ(std::get<script::TypeKey>(steps[4]).code, 22);
    EXPECT_EQ(std::get<script::SelectText>(steps[5]).start, 0u);
    EXPECT_EQ(std::get<script::SelectText>(steps[5]).length, 123456789u);
}

TEST(Script, CharactersOutsideTheBmpArriveAsTwoCodeUnits) {
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00,
    // each typed as its own key.
    const auto parsed = script::parse(test::u16("\xF0\x9F\x98\x80"));
    const auto& steps = std::get<std::vector<script::Step>>(parsed);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(std::get<script::TypeKey>(steps[0]).code, 0xD83D);
    EXPECT_EQ(std::get<script::TypeKey>(steps[1]).code, 0xDE00);
}

TEST(Script, MalformedTokensRunNothing) {
    // Key codes may not pass 65535, token names are case-sensitive, and spaces inside a token are
    // not skipped. A separator must be one code unit, which is why a character that needs a
    // surrogate pair is refused.
    const char* const malformed[] = {
        "1{",
        "{key}",
        "{key:}",
        "{key:65536}",
        "{key:-1}",
        "{key:1x}",
        "{key:0000099999}",
        "{click:Sbt10}",
        "{click:}",
        "{text:abc",
        "{text:a\\b}",
        "{sep:}",
        "{sep:ab}",
        "{sep:\xF0\x9F\x98\x80}",
        "{foo:1}",
        "{ key:1}",
        "{KEY:1}",
        "5{x}",
        "{copy:1}",
        "{Copy}",
        "{paste",
        "{paste:a",
        "{paste:a\\b}",
        "{select:}",
        "{select:1}",
        "{select:1,}",
        "{select:,1}",
        "{select:a,1}",
        "{select:1,2,3}",
        "{select:1234567890,1}",
        "{select:-1,1}",
        "{cut }",
    };
    for (const char* text : malformed) {
        // A valid start does not save a script: "1{" and "5{x}" both come back as an error with no
        // outcome.
        const auto result = script::run_script(test::u16(text));
        ASSERT_TRUE(std::holds_alternative<script::ScriptError>(result)) << text;
        EXPECT_FALSE(std::get<script::ScriptError>(result).what.empty());
    }
    // The largest code and leading zeros are accepted, so 0000099999 above fails for its value.
    EXPECT_TRUE(std::holds_alternative<script::Outcome>(script::run_script(u"{key:65535}")));
    EXPECT_TRUE(std::holds_alternative<script::Outcome>(script::run_script(u"{key:00013}")));
}

TEST(Script, JsonEscapesWhatJsonRequires) {
    EXPECT_EQ(script::json_string(u"a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(script::json_string(std::u16string(u"\n\x01\x1f", 3)), "\"\\u000a\\u0001\\u001f\"");
    EXPECT_EQ(script::json_string(u"ã😀"), "\"\xC3\xA3\xF0\x9F\x98\x80\"");
    // A surrogate without its partner has no UTF-8 form, so it is written as an escape, while the
    // complete pair above goes out as plain UTF-8.
    EXPECT_EQ(script::json_string(std::u16string(1, char16_t{0xD83D})), "\"\\ud83d\"");
    EXPECT_EQ(script::json_string(std::u16string(1, char16_t{0xDE00}) + u"x"), "\"\\ude00x\"");
}

TEST(Script, EachScriptStartsFresh) {
    // This script leaves a point as separator and an addition pending. If either survived into the
    // next run, the display would read 3.5 or operador would not be empty.
    test::run("{sep:.}5+");
    const script::Outcome out = test::run("7/2=");
    EXPECT_EQ(out.display, u"3,5");
    EXPECT_EQ(out.operador, u"");
}

} // namespace
