// Displays far longer than any number: a pasted text of a million characters must keep every
// key working, and the error box that quotes such a display quotes only its start.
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
    for (const std::u16string& text : {std::u16string(), std::u16string(u"abc"),
                                       std::u16string(rtl::convert_error_quote_limit, u'7')}) {
        EXPECT_EQ(message_for(text), u"'" + text + std::u16string(tail));
    }
}

TEST(ConvertErrorQuote, LongTextsQuoteTheirStartAndMarkTheCut) {
    struct Case {
        std::u16string text;
        std::u16string quoted;
    };
    const std::size_t limit = rtl::convert_error_quote_limit;
    std::u16string digits;
    for (std::size_t i = 0; i < limit + 1; ++i) {
        digits += static_cast<char16_t>(u'0' + i % 10);
    }
    // A surrogate pair that the limit would split is left out whole.
    std::u16string paired(limit - 1, u'x');
    paired += u"\U0001F600tail";
    const Case cases[] = {
        {digits, digits.substr(0, limit) + u"…"},
        {std::u16string(1'000'000, u'9'), std::u16string(limit, u'9') + u"…"},
        {paired, std::u16string(limit - 1, u'x') + u"…"},
        // A display of ten thousand characters quotes 64 code units, or 63 before a pair.
        {std::u16string(10'000, u'7'), std::u16string(64, u'7') + u"…"},
        {std::u16string(63, u'7') + std::u16string(5'000, u'\xD83D'),
         std::u16string(63, u'7') + u"…"},
    };
    for (const Case& c : cases) {
        const std::u16string message = message_for(c.text);
        EXPECT_TRUE(message == u"'" + c.quoted + std::u16string(tail))
            << "text of " << c.text.size() << " code units gives a message of " << message.size()
            << ", starting " << rtl::to_utf8(message.substr(0, 40));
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
    EXPECT_TRUE(boxes[0].text == u"'" + std::u16string(rtl::convert_error_quote_limit, u'1') +
                                     u"…" + std::u16string(tail) + u".")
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
