// The run time gives the same results and the same failures whatever x87 control word the
// caller leaves (as foreign code in the process may), and gives the caller its word back.
// Each word is loaded, the cases run, and only then is anything compared: nothing between
// the load and the check computes outside the run time.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "rtl/arithmetic.h"
#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"
#include "rtl/text.h"
#include "script.h"
#include "support.h"

namespace {

using rtl::Extended;
// Both parentheses-free names stand for ends of the Extended range: doubling max overflows, while
// dividing min, the smallest normal value, goes below normal without having to reach zero.
constexpr Extended max = std::numeric_limits<Extended>::max();
constexpr Extended min = std::numeric_limits<Extended>::min();

unsigned short control_word() {
    unsigned short word = 0;
    // The non-waiting form of the store, so reading the word does not itself raise an exception
    // that is pending and unmasked.
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

// Clears pending flags first, so that loading a word that unmasks them raises nothing.
void load_control_word(unsigned short word) {
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word) : "memory");
}

// What the cases gave, as text, with every change of the caller's word noted.
class Record {
  public:
    // The word passed here is only what add() compares against. The caller must already have
    // loaded it, since nothing in the constructor does.
    explicit Record(unsigned short word) : word_(word) {}

    // Runs one case and appends one line: its name, then either its result or the message of the
    // rtl::Error it threw. A failure is therefore compared as text just as a value is, and the
    // cases after it still run.
    template <class Case> void add(const char* name, Case run) {
        text_ += name;
        text_ += ": ";
        try {
            text_ += run();
        } catch (const rtl::Error& e) {
            text_ += "failure '" + rtl::to_utf8(e.message()) + "'";
        }
        // Read after the catch, so a case that fails is held to keeping the word just as one that
        // returns is.
        const unsigned short now = control_word();
        if (now != word_) {
            char note[40];
            std::snprintf(note, sizeof note, " (control word left at %04x)", now);
            text_ += note;
            // Puts the word back so that one case that changes it does not alter the conditions of
            // the next. The note already in the text is enough to make the comparison fail.
            load_control_word(word_);
        }
        text_ += "\n";
    }
    const std::string& text() const { return text_; }

  private:
    unsigned short word_;
    std::string text_;
};

std::string bits(Extended value) {
    return test::hex_bits(value);
}
// The bit pattern as a decimal integer: it tells apart values that print alike, and writing it
// needs no floating-point conversion under the loaded word.
std::string bits(double value) {
    return std::to_string(std::bit_cast<std::uint64_t>(value));
}
std::string text(const std::u16string& value) {
    return rtl::to_utf8(value);
}

// Joins the display, the bits of numero and the text of each box, so a difference in any of the
// three shows up in the comparison.
std::string keys(std::u16string_view script_text) {
    const auto result = script::run_script(script_text);
    const auto& outcome = std::get<script::Outcome>(result);
    std::string out = text(outcome.display) + " numero " + bits(outcome.numero);
    for (const auto& box : outcome.boxes) {
        out += " box '" + text(box.text) + "'";
    }
    return out;
}

// Expects the word to be loaded already and returns the whole record as one string. The cases and
// their order are fixed, so the strings from two words can be compared directly.
std::string run_cases(unsigned short word) {
    // Set before any case, because the cases read and write numbers with a comma, as in "0,1".
    rtl::set_decimal_separator(u',');
    Record r(word);
    r.add("1e18 + 1", [] { return bits(rtl::add(1e18L, 1)); });
    r.add("1 / 3 * 3", [] { return bits(rtl::multiply(rtl::divide(1, 3), 3)); });
    r.add("1 / 12 * 12", [] { return bits(rtl::multiply(rtl::divide(1, 12), 12)); });
    r.add("5 / 11 * 11", [] { return bits(rtl::multiply(rtl::divide(5, 11), 11)); });
    r.add("2 / 3 - 1", [] { return bits(rtl::subtract(rtl::divide(2, 3), 1)); });
    r.add("read", [] { return bits(rtl::StrToFloat(u"1234567890123456")); });
    r.add("read 0,1", [] { return bits(rtl::StrToFloat(u"0,1")); });
    // Below the smallest normal Extended, about 3,36E-4932, but not below the smallest subnormal
    // one, so the reader has to build a subnormal value.
    r.add("read 1E-4940", [] { return bits(*rtl::try_str_to_float(u"1E-4940", u',')); });
    // This and the next case lie beyond the largest Extended, about 1,19E4932. Whatever the reader
    // gives for them has to be the same under each word.
    r.add("read 1E4999", [] { return bits(rtl::StrToFloat(u"1E4999")); });
    r.add("read 1E5000", [] {
        return std::string(rtl::try_str_to_float(u"1E5000", u',') ? "a number" : "no number");
    });
    r.add("write 2/3", [] { return text(rtl::FloatToStr(rtl::divide(2, 3))); });
    r.add("write 1E320", [] { return text(rtl::FloatToStr(rtl::StrToFloat(u"1E320"))); });
    r.add("to double 1/3", [] { return bits(rtl::to_double(rtl::divide(1, 3))); });
    // The operand is 1 + 2^-53, exactly halfway between the doubles 1 and 1 + 2^-52. Rounding to
    // nearest even gives 1 and rounding up gives the other, so the caller's rounding mode would
    // show here.
    r.add("to double tie", [] { return bits(rtl::to_double(0x1.00000000000008p0L)); });
    r.add("to double 1E-320", [] { return bits(rtl::to_double(rtl::StrToFloat(u"1E-320"))); });
    r.add("to double 1E4999", [] { return bits(rtl::to_double(rtl::StrToFloat(u"1E4999"))); });
    r.add("overflow", [] { return bits(rtl::multiply(max, 2)); });
    // The product, about 1E320, fits an Extended but is far above the largest double, about
    // 1,8E308, so the conversion is what meets the limit.
    r.add("1E160 * 1E160 to double",
          [] { return bits(rtl::to_double(rtl::multiply(1e160L, 1e160L))); });
    r.add("7 / 0", [] { return bits(rtl::divide(7, 0)); });
    r.add("0 / 0", [] { return bits(rtl::divide(0, 0)); });
    r.add("underflow", [] { return bits(rtl::divide(min, 1e10L)); });
    r.add("underflow to zero", [] { return bits(rtl::multiply(min, min)); });
    r.add("subnormal operand", [] {
        return bits(rtl::multiply(rtl::StrToFloat(u"1E-4940"), 3)) +
               text(rtl::FloatToStr(rtl::add(rtl::StrToFloat(u"1E-4940"), min)));
    });
    // The keys the window would get, through the calculator.
    r.add("keys 1/3*3=", [] { return keys(u"1/3*3="); });
    r.add("keys 1234567890123456+0=", [] { return keys(u"1234567890123456+0="); });
    r.add("keys 1/12*12=", [] { return keys(u"1/12*12="); });
    r.add("keys 5/11*11=", [] { return keys(u"5/11*11="); });
    r.add("keys 1E4999 +", [] { return keys(u"{text:1E4999}+"); });
    // With no second operand typed, each "*=" squares the value: 1E20, 1E40, 1E80, 1E160, 1E320.
    // The last one is too large for a double.
    r.add("keys 1E20*=*=*=*=", [] { return keys(u"100000000000000000000*=*=*=*="); });
    r.add("keys 1E-310 + 1 =", [] { return keys(u"{text:1E-310}+1="); });
    r.add("keys 0/0=", [] { return keys(u"0/0="); });
    return r.text();
}

struct Word {
    unsigned short value;
    const char* what;
};

// The low six bits of a word mask the exceptions, bits 8 and 9 set the precision and bits 10 and
// 11 the rounding. The normal 0x037F masks all six, with 64 bits and to nearest; 0x037B clears bit
// 2 alone, which unmasks zero divide.
const Word words[] = {
    {0x027F, "53-bit precision"},   {0x007F, "24-bit precision"},
    {0x0F7F, "round toward zero"},  {0x0B7F, "round up"},
    {0x077F, "round down"},         {0x0377, "overflow unmasked"},
    {0x037E, "invalid unmasked"},   {0x037B, "zero divide unmasked"},
    {0x036F, "underflow unmasked"}, {0x035F, "precision unmasked"},
    {0x037D, "denormal unmasked"},  {0x0040, "every exception unmasked, 24 bits, to nearest"},
};

class ControlWord : public testing::TestWithParam<Word> {};

TEST_P(ControlWord, SameResultsAndFailuresAndTheWordIsKept) {
    const unsigned short normal = control_word();
    // The expected text is only a reference if it was made under the normal word, so the test
    // stops here when something earlier in the process left another one.
    ASSERT_EQ(normal, 0x037F);
    const std::string expected = run_cases(normal);

    load_control_word(GetParam().value);
    const std::string got = run_cases(GetParam().value);
    const unsigned short after = control_word();
    // Restored before the first EXPECT, so that the test framework does not run under the altered
    // word.
    load_control_word(normal);

    EXPECT_EQ(after, GetParam().value);
    EXPECT_EQ(got, expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Words, ControlWord, testing::ValuesIn(words),
                         [](const testing::TestParamInfo<Word>& word) {
                             // Test names may hold only letters, digits and underscores, so the
                             // name comes from the word, as in "cw027f", and the description goes
                             // into the failure message.
                             char name[16];
                             std::snprintf(name, sizeof name, "cw%04x", word.param.value);
                             return std::string(name);
                         });

// The normal results themselves, so that agreement is not agreement on a wrong answer.
TEST(ControlWord, NormalResultsAreTheExactOnes) {
    const std::string normal = run_cases(control_word());
    // Three times the 15 digits 0,333333333333333 is 0,999999999999999, so a plain 1 here would be
    // wrong.
    EXPECT_NE(normal.find("keys 1/3*3=: 0,999999999999999 numero"), std::string::npos) << normal;
    EXPECT_NE(normal.find("keys 1234567890123456+0=: 1,23456789012346E15"), std::string::npos);
    EXPECT_NE(normal.find("keys 1/12*12=: 1 numero"), std::string::npos);
    EXPECT_NE(normal.find("keys 5/11*11=: 5 numero"), std::string::npos);
    // The display already shows 1E320 when the box comes up; the integer after numero is the bit
    // pattern that bits() writes for a double.
    EXPECT_NE(normal.find("1E320 numero 7000496887210966211 box 'Floating point overflow.'"),
              std::string::npos);
    // 1e18 lies between 2^59 and 2^60, so the last of the 64 mantissa bits weighs 1/16 and the
    // added 1 appears as hexadecimal 10. At 53 bits the last bit weighs 128 and the 1 would be
    // lost.
    EXPECT_NE(normal.find("1e18 + 1: 403a:de0b6b3a76400010"), std::string::npos);
}

} // namespace
