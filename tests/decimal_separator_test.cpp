// The regional decimal separator: one that collides with the number grammar counts as one
// that cannot be read, "."; every other character is used as it is.
#include "rtl/decimal_separator.h"
#include "support.h"

namespace {

TEST(DecimalSeparator, OneThatCollidesWithTheNumberGrammarBecomesTheStop) {
    const char16_t unusable[] = {u'0',  u'5', u'9', u'+', u'-',   u'E',   u'e',   u' ',
                                 u'\t', 0,    31,   32,   0xD800, 0xDBFF, 0xDC00, 0xDFFF};
    for (const char16_t c : unusable) {
        EXPECT_EQ(rtl::usable_decimal_separator(c), u'.') << "code " << unsigned{c};
        const rtl::ScopedDecimalSeparator separator(c);
        EXPECT_EQ(rtl::decimal_separator(), u'.') << "code " << unsigned{c};
    }
    const char16_t usable[] = {u',', u'.', u';',   u'!',   u'\'',  u'D',
                               u'x', 127,  0x066B, 0xD7FF, 0xE000, 0xFFFF};
    for (const char16_t c : usable) {
        EXPECT_EQ(rtl::usable_decimal_separator(c), c) << "code " << unsigned{c};
    }
}

TEST(DecimalSeparator, GuardsPutBackTheSeparatorTheyFound) {
    const char16_t before = rtl::decimal_separator();
    {
        const rtl::ScopedDecimalSeparator outer(u';');
        {
            const rtl::ScopedDecimalSeparator inner(u'5');
            EXPECT_EQ(rtl::decimal_separator(), u'.');
        }
        EXPECT_EQ(rtl::decimal_separator(), u';');
        // So does every headless calculator, and with it every script.
        {
            const script::HeadlessCalculator calculator;
            EXPECT_EQ(rtl::decimal_separator(), u',');
        }
        EXPECT_EQ(rtl::decimal_separator(), u';');
        test::run("{sep:x}1");
        EXPECT_EQ(rtl::decimal_separator(), u';');
    }
    EXPECT_EQ(rtl::decimal_separator(), before);
}

// The scripted tool's {sep:X} takes the same road as the separator read from the system.
TEST(DecimalSeparator, ScriptsWriteAndReadWithTheUsableSeparator) {
    const struct {
        const char* script;
        const char* display;
        double numero;
    } cases[] = {
        {"{sep:5}1/2=", "0.5", 0.5},
        {"{sep:E}{text:1E20}*1=", "1E20", 1e20},
        {"{sep:e}{text:2.5e1}*2=", "50", 50},
        {"{sep:+}1/4=", "0.25", 0.25},
        {"{sep:-}{text:-1.5}*1=", "-1.5", -1.5},
        {"{sep: }3/2=", "1.5", 1.5},
        {"{sep:\t}3/2=", "1.5", 1.5},
        {"{sep:;}1/2=", "0;5", 0.5},
        {"{sep:.}7/2=", "3.5", 3.5},
        {"{sep:x}{text:2x5}*1=", "2x5", 2.5},
    };
    for (const auto& c : cases) {
        const script::Outcome out = test::run(c.script);
        EXPECT_EQ(out.display, test::u16(c.display)) << c.script;
        EXPECT_EQ(out.numero, c.numero) << c.script;
        EXPECT_TRUE(out.boxes.empty()) << c.script;
    }
    // A lone surrogate cannot come from a UTF-8 script, but the tool's steps can carry one.
    using script::TypeKey;
    const script::Outcome out = script::run(
        {script::SetSeparator{0xD800}, TypeKey{u'1'}, TypeKey{u'/'}, TypeKey{u'2'}, TypeKey{u'='}});
    EXPECT_EQ(out.display, u"0.5");
}

} // namespace
