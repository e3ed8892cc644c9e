// The key script language of the scripted tool.
#include <algorithm>
#include <string>
#include <string_view>

#include "json.h"
#include "line_runner.h"
#include "support.h"

namespace {

// A doubled "{{" is one literal brace, and a "}" outside any token stands for itself, so this
// script gives seven steps: 1, {, code 13, the click, the text, the separator and }.
TEST(Script, TokensAndLiteralCharacters) {
    const auto parsed = script::parse(u"1{{{key:13}{click:Sbtc}{text:a\\}b\\\\}{sep:.}}");
    // std::get throws if the parser answered with an error. The steps are a reference into parsed,
    // which must stay alive, and their number is asserted before the unchecked indexing.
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

// Five tokens give six steps, because {paste:T} unfolds into two: it fills the clipboard with T
// and then types code 22, the same key as a bare {paste}.
TEST(Script, ClipboardTokensAreTheClipboardKeys) {
    const auto parsed = script::parse(u"{copy}{cut}{paste}{paste:a\\\\}{select:0,123456789}");
    const auto& steps = std::get<std::vector<script::Step>>(parsed);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(std::get<script::TypeKey>(steps[0]).code, 3);
    EXPECT_EQ(std::get<script::TypeKey>(steps[1]).code, 24);
    EXPECT_EQ(std::get<script::TypeKey>(steps[2]).code, 22);
    EXPECT_EQ(std::get<script::SetClipboard>(steps[3]).text, u"a\\");
    EXPECT_EQ(std::get<script::TypeKey>(steps[4]).code, 22);
    EXPECT_EQ(std::get<script::SelectText>(steps[5]).start, 0u);
    // Nine digits are accepted here; the ten of {select:1234567890,1} are refused among the
    // malformed tokens below.
    EXPECT_EQ(std::get<script::SelectText>(steps[5]).length, 123456789u);
}

// A step holds one UTF-16 unit, so U+1F600 becomes two key steps: 0x1F600 - 0x10000 is 0xF600,
// whose upper ten bits give 0xD83D and lower ten 0xDE00.
TEST(Script, CharactersOutsideTheBmpArriveAsTwoCodeUnits) {
    const auto parsed = script::parse(test::u16("\xF0\x9F\x98\x80"));
    const auto& steps = std::get<std::vector<script::Step>>(parsed);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(std::get<script::TypeKey>(steps[0]).code, 0xD83D);
    EXPECT_EQ(std::get<script::TypeKey>(steps[1]).code, 0xDE00);
}

TEST(Script, MalformedTokensRunNothing) {
    // Some entries have valid input before the fault, such as the 1 in "1{" and the 5 in "5{x}":
    // the whole script must still answer with an error and not with an outcome. The emoji after
    // sep is one character but two code units, so it is no single separator.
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
        const auto result = script::run_script(test::u16(text));
        // Asserted before std::get below, which would throw on an outcome; the streamed text names
        // the case that failed.
        ASSERT_TRUE(std::holds_alternative<script::ScriptError>(result)) << text;
        EXPECT_FALSE(std::get<script::ScriptError>(result).what.empty());
    }
    // The limits from the accepted side: 65535 is the highest code, one below the refused 65536,
    // and leading zeros are allowed in 00013.
    EXPECT_TRUE(std::holds_alternative<script::Outcome>(script::run_script(u"{key:65535}")));
    EXPECT_TRUE(std::holds_alternative<script::Outcome>(script::run_script(u"{key:00013}")));
}

// The parser reads each unit once, so a message that depends on what follows the fault (is
// there a "}" later?) is decided late: each case is the message of a left-to-right reading of
// the whole script.
TEST(Script, TheErrorIsTheFirstFaultAsTheWholeScriptShowsIt) {
    struct Case {
        const char* script;
        const char* error;
    };
    // Columns count UTF-16 units from 1, so the brace after the emoji is at column 3. A bad escape
    // is reported only if a "}" follows somewhere: a\x without one is an unterminated token. When
    // the only "}" is an escaped one, as in a\}b, the message names the token kind instead of a
    // column.
    const Case cases[] = {
        {"12{text:a\\x", "unterminated token at column 3"},
        {"{text:a\\x}", "in {text:T} only \\} and \\\\ are escapes"},
        {"{text:\\}\\", "in {text:T} only \\} and \\\\ are escapes"},
        {"{text:a\\}b", "unterminated {text:T}"},
        {"{text:ab}c{paste:\\\\\\}", "unterminated {paste:T}"},
        {"{paste:a", "unterminated token at column 1"},
        {"{foo:1", "unterminated token at column 1"},
        {"{foo:1}", "unknown token '{foo:'"},
        {"{ke}y:1}", "unknown token '{ke}'"},
        {"{key:1:2}", "{key:N} takes a decimal code from 0 to 65535, got '1:2'"},
        {"{co{py}", "unknown token '{co{py}'"},
        {"{{{", "unterminated token at column 3"},
        {"{click:Sbt1}{x", "unterminated token at column 13"},
        {"\xF0\x9F\x98\x80{key", "unterminated token at column 3"},
        {"{bogus}{", "unknown token '{bogus}'"},
    };
    for (const Case& c : cases) {
        const auto result = script::run_script(test::u16(c.script));
        ASSERT_TRUE(std::holds_alternative<script::ScriptError>(result)) << c.script;
        EXPECT_EQ(std::get<script::ScriptError>(result).what, c.error) << c.script;
    }
}

// Standard input may bring a line in pieces split anywhere, inside a character of several
// bytes or between "\r" and "\n": the answers are those of the whole input at once.
TEST(Script, LinesSplitAnywhereAnswerAsWhole) {
    // Gathers the runner's output in one string, so that two runs can be compared whole however
    // their pieces were cut.
    class Collect final : public script::JsonOut {
      public:
        void write(std::string_view piece) override { text += piece; }
        std::string text;
    };
    // Five line feeds and an unended last line make six lines. Among them are an empty line, one
    // ending in a character cut after two of its three bytes, and carriage returns that are not
    // followed by a line feed.
    const std::string input =
        "1+2=\r\n{text:\xC3\xA3}{copy}\r\r\n\n{paste:\xF0\x9F\x98\x80}x\xE2\x82"
        "\n{ke\r\n5\r";
    Collect whole;
    script::LineRunner at_once(whole);
    at_once.feed(input);
    // The last line, "5\r", has no line feed, so its answer can be complete only once finish()
    // says that no more input comes.
    at_once.finish();
    EXPECT_EQ(std::count(whole.text.begin(), whole.text.end(), '\n'), 6);
    // The cut character \xE2\x82 is what makes the input invalid UTF-8.
    EXPECT_FALSE(at_once.all_utf8());
    Collect bytes;
    script::LineRunner one_by_one(bytes);
    for (const char b : input) {
        // The view covers a single loop variable and is good only during this call, so whatever
        // the runner carries over to the next byte has to be its own copy.
        one_by_one.feed(std::string_view(&b, 1));
    }
    one_by_one.finish();
    EXPECT_EQ(bytes.text, whole.text);
    // Each line as the whole-script functions answer it.
    EXPECT_EQ(whole.text.substr(0, whole.text.find('\n')), script::to_json(test::run("1+2=")));
}

TEST(Script, JsonEscapesWhatJsonRequires) {
    EXPECT_EQ(script::json_string(u"a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Control characters take the four-digit form, even the newline, for which JSON also has a
    // short escape.
    EXPECT_EQ(script::json_string(std::u16string(u"\n\x01\x1f", 3)), "\"\\u000a\\u0001\\u001f\"");
    EXPECT_EQ(script::json_string(u"ã😀"), "\"\xC3\xA3\xF0\x9F\x98\x80\"");
    // Half a surrogate pair has no UTF-8 form, so it is written as an escape, while the complete
    // pair above goes out as plain UTF-8 bytes.
    EXPECT_EQ(script::json_string(std::u16string(1, char16_t{0xD83D})), "\"\\ud83d\"");
    EXPECT_EQ(script::json_string(std::u16string(1, char16_t{0xDE00}) + u"x"), "\"\\ude00x\"");
}

// The first run leaves a point as separator and a pending addition. The second must show 3,5 with
// the comma and no operator, so neither carries over between scripts.
TEST(Script, EachScriptStartsFresh) {
    test::run("{sep:.}5+");
    const script::Outcome out = test::run("7/2=");
    EXPECT_EQ(out.display, u"3,5");
    EXPECT_EQ(out.operador, u"");
}

} // namespace
