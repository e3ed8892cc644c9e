// Displays far longer than any number: a pasted text of a million characters must keep every
// key working, and the error box that quotes such a display quotes only its two ends.
#include <gtest/gtest.h>

#include <string>

#include "U_principal.h"
#include "headless_calculator.h"
#include "rtl/errors.h"
#include "rtl/text.h"

namespace {

constexpr std::u16string_view tail = u"' is not a valid floating point value";

std::u16string message_for(std::u16string_view text) {
    return rtl::ConvertError(text).message();
}

TEST(ConvertErrorQuote, ShortTextsAreQuotedWhole) {
    for (const std::u16string& text :
         {std::u16string(), std::u16string(u"abc"), std::u16string(64, u'7'),
          std::u16string(62, u'7') + u"\U0001F600", std::u16string(64, u'\xDC00')}) {
        EXPECT_EQ(message_for(text), u"'" + text + std::u16string(tail));
    }
}

TEST(ConvertErrorQuote, LongTextsQuoteBothEndsAndMarkTheCut) {
    struct Case {
        std::u16string text;
        std::u16string start;
        std::u16string end;
    };
    std::u16string digits;
    for (int i = 0; i < 300; ++i) {
        digits += static_cast<char16_t>(u'0' + (i + 1) % 10);
    }
    const std::u16string pair = u"\U0001F600";
    const Case cases[] = {
        {digits.substr(0, 65), digits.substr(0, 32), digits.substr(34, 31)},
        // What makes the text invalid, typed at its end, is quoted.
        {digits + u"x", digits.substr(0, 32), digits.substr(270) + u"x"},
        {std::u16string(1'000'000, u'9'), std::u16string(32, u'9'), std::u16string(31, u'9')},
        // A pair that a cut would split is left out whole, at either end or both.
        {std::u16string(31, u'a') + pair + std::u16string(40, u'b'), std::u16string(31, u'a'),
         std::u16string(31, u'b')},
        {std::u16string(40, u'a') + pair + std::u16string(30, u'b'), std::u16string(32, u'a'),
         std::u16string(30, u'b')},
        {std::u16string(31, u'a') + pair + u"c" + pair + std::u16string(30, u'b'),
         std::u16string(31, u'a'), std::u16string(30, u'b')},
        // Pairs beside a cut but not across it are quoted.
        {std::u16string(30, u'a') + pair + std::u16string(40, u'b'),
         std::u16string(30, u'a') + pair, std::u16string(31, u'b')},
        {std::u16string(40, u'a') + pair + std::u16string(29, u'b'), std::u16string(32, u'a'),
         pair + std::u16string(29, u'b')},
        {std::u16string(63, u'1') + pair, std::u16string(32, u'1'),
         std::u16string(29, u'1') + pair},
        // Lone halves: a high one ending the start and a low one beginning the end are cut.
        {std::u16string(10'000, u'\xD83D'), std::u16string(31, u'\xD83D'),
         std::u16string(31, u'\xD83D')},
        {std::u16string(10'000, u'\xDE00'), std::u16string(32, u'\xDE00'),
         std::u16string(30, u'\xDE00')},
    };
    for (const Case& c : cases) {
        const std::u16string message = message_for(c.text);
        EXPECT_TRUE(message == u"'" + c.start + u"…" + c.end + std::u16string(tail))
            << "text of " << c.text.size() << " code units gives a message of " << message.size()
            << ": " << rtl::to_utf8(message);
    }
}

// A calculator whose display was pasted into, as through the box's own editing.
struct PastedDisplay : ::testing::Test {
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
    const std::vector<script::Box>& boxes = calculator.boxes();

    void key(char16_t code) { calculator.key(code); }
};

TEST_F(PastedDisplay, AMillionCharactersKeepEveryKeyWorking) {
    const std::u16string pasted(1'000'000, u'1');
    form.edtvalor->set_text(pasted);

    key(u'+'); // not a number: the integer leaves the extended range
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, script::Box::Kind::error);
    EXPECT_TRUE(boxes[0].text == u"'" + std::u16string(32, u'1') + u"…" + std::u16string(31, u'1') +
                                     std::u16string(tail) + u".")
        << "the box quotes " << boxes[0].text.size() << " code units";
    EXPECT_TRUE(form.edtvalor->text() == pasted);
    EXPECT_EQ(form.estado_operador(), u"+");

    // Digits, the comma and backspace still edit the whole text.
    form.edtvalor->set_text(pasted);
    key(u'5');
    key(u',');
    key(u'2');
    key(8);
    EXPECT_TRUE(form.edtvalor->text() == pasted + u"5,");

    // A long text that is a number still converts: a million fraction digits of zeros.
    form.click_event(*form.Sbtc);
    form.edtvalor->set_text(u"0," + std::u16string(1'000'000, u'0') + u"1E4999");
    key(u'=');
    EXPECT_EQ(form.edtvalor->text().size(), 1'000'008u); // nothing was pending: unchanged
    EXPECT_EQ(form.estado_numero(), 0.0);
    key(u'+');
    key(u'7');
    key(u'=');
    EXPECT_EQ(form.edtvalor->text(), u"7");
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
