// Differential test of the run time's conversions against the MPFR model, on seeded
// generated inputs. Each category is its own test so that they run side by side; every
// mismatch counts, and the first ones are printed with both results in hex.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "conversion_model.h"
#include "rtl/arithmetic.h"
#include "rtl/errors.h"
#include "rtl/float_to_str.h"
#include "rtl/powers_of_ten.h"
#include "rtl/str_to_float.h"

namespace {

using model::Bits80;

// One test draws this many cases from a single Random, so more cases lengthen the run without
// changing the earlier ones.
constexpr int cases_per_category = 200'000;
constexpr int mismatches_shown = 10;

// Base 0 lets the variable hold decimal, 0x hexadecimal or leading-zero octal. Text that does not
// start with a number gives seed 0, not the default.
std::uint64_t seed() {
    if (const char* text = std::getenv("QUANTORA_MODEL_SEED")) {
        return std::strtoull(text, nullptr, 0);
    }
    return 20240611;
}

// Draws only through raw 64-bit outputs, so that the sequence is the same with every
// standard library.
class Random {
  public:
    // The multiplier is odd, so modulo 2^64 different salts give different products and, after the
    // xor, different engine seeds. A category's sequence therefore does not depend on which other
    // tests run.
    explicit Random(std::uint64_t salt) : engine_(seed() ^ (salt * 0x9E3779B97F4A7C15ULL)) {}
    std::uint64_t bits() { return engine_(); }
    // Uniform enough in [0, n) for n far below 2^64.
    std::uint64_t below(std::uint64_t n) { return bits() % n; }
    // Both ends are included: between(-1, 1) adds 0, 1 or 2 to -1. It needs low <= high, because
    // low == high + 1 would ask below() for a remainder by zero.
    long long between(long long low, long long high) {
        return low + static_cast<long long>(below(static_cast<std::uint64_t>(high - low + 1)));
    }
    bool one_in(std::uint64_t n) { return below(n) == 0; }

  private:
    std::mt19937_64 engine_;
};

std::string printable(std::u16string_view text) {
    std::string out;
    // A text of 120 units is shown whole; one of 121 is cut to 100 units, followed by its full
    // length. This matters for the integers with thousands of digits.
    const std::size_t shown = text.size() > 120 ? 100 : text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Four hex digits are enough for a char16_t, so the escape takes six characters and a
            // terminator, which fits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    if (shown < text.size()) {
        out += "... (" + std::to_string(text.size()) + " code units)";
    }
    return out;
}

std::string reading(const std::optional<Bits80>& value) {
    return value ? model::hex(*value) : "not a number";
}

// Gathers the mismatches of one category, so that the test fails once at the end with a total and
// a few samples instead of once per case. Later reports are counted but not kept.
class Mismatches {
  public:
    void add(const std::string& report) {
        if (count_ < mismatches_shown) {
            first_.push_back(report);
        }
        ++count_;
    }
    void expect_none(const char* what, int cases) const {
        std::string listing;
        for (const auto& line : first_) {
            listing += "  " + line + "\n";
        }
        if (count_ != 0) {
            ADD_FAILURE() << count_ << " of " << cases << " " << what
                          << " differ from the model; the first:\n"
                          << listing;
        }
    }

  private:
    int count_ = 0;
    std::vector<std::string> first_;
};

// ---- Texts ----------------------------------------------------------------------------

std::u16string digits(Random& r, std::size_t count) {
    std::u16string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += static_cast<char16_t>(u'0' + r.below(10));
    }
    return out;
}

// `count` includes the leading digit, which is 1 to 9. A count of 0 still yields one digit; the
// guard keeps the unsigned subtraction from wrapping around.
std::u16string leading_digit_then(Random& r, std::size_t count) {
    std::u16string out(1, static_cast<char16_t>(u'1' + r.below(9)));
    return out + digits(r, count == 0 ? 0 : count - 1);
}

// Widens code unit by code unit, which is right for ASCII input but would not decode UTF-8.
std::u16string ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string blanks(Random& r) {
    return r.one_in(8) ? std::u16string(r.below(3) + 1, u' ') : std::u16string();
}

std::u16string sign(Random& r) {
    switch (r.below(6)) {
    case 0:
        return u"-";
    case 1:
        return u"+";
    default:
        return u"";
    }
}

// Writes the sign apart from the magnitude so that zeros can stand between them: -12 may come out
// as "E-0012". A plus sign is tried only on values that are not negative.
std::u16string exponent_part(Random& r, long long value) {
    std::u16string out = r.one_in(2) ? u"E" : u"e";
    if (value < 0) {
        out += u'-';
    } else if (r.one_in(4)) {
        out += u'+';
    }
    if (r.one_in(5)) {
        out += std::u16string(r.below(4), u'0');
    }
    return out + ascii(std::to_string(value < 0 ? -value : value));
}

char16_t separator(Random& r) {
    return r.one_in(4) ? u'.' : u',';
}

// The separator travels with the text because both readers must be told the same one. A generator
// may also write a text that does not use it.
struct TextCase {
    std::u16string text;
    char16_t separator;
};

// Integers of 1 to 30 digits, on both sides of the 19 to 20 digits that a 64-bit significand can
// hold exactly. Leading zeros, surrounding blanks and a separator with nothing after it are mixed
// in.
TextCase integers(Random& r) {
    const char16_t sep = separator(r);
    std::size_t count = 1 + r.below(30);
    if (r.one_in(2000)) {
        // The largest finite value has 4933 digits, so lengths from 4900 to 4999 fall on both
        // sides of overflow. At one in 2000, about a hundred such texts are expected per run.
        count = 4900 + r.below(100); // around where the integer leaves the extended range
    }
    std::u16string text = blanks(r) + sign(r);
    if (r.one_in(6)) {
        text += std::u16string(1 + r.below(5), u'0');
    }
    text += digits(r, count);
    if (r.one_in(10)) {
        text += sep;
    }
    return {text + blanks(r), sep};
}

// Up to 20 digits before the separator and 80 after it. Both counts may be 0, which leaves a bare
// separator for the two readers to agree on.
TextCase long_fractions(Random& r) {
    const char16_t sep = separator(r);
    std::u16string text = sign(r) + digits(r, r.below(21)) + sep + digits(r, r.below(81));
    if (r.one_in(3)) {
        text += exponent_part(r, r.between(-60, 60));
    }
    return {text, sep};
}

TextCase exponent_rule(Random& r) {
    const char16_t sep = separator(r);
    // Magnitudes on both sides of 50, 500, 5000 and 50000, where another digit or a leading zero
    // may matter, and around 4932, the decimal exponent of the largest finite value.
    static constexpr long long near[] = {49,   50,   51,   99,    100,  499,  500,
                                         501,  999,  4930, 4932,  4933, 4950, 4999,
                                         5000, 5001, 9999, 49999, 50000};
    std::u16string mantissa = r.one_in(3) ? digits(r, r.below(4)) + sep + digits(r, r.below(4))
                                          : leading_digit_then(r, 1 + r.below(3));
    std::u16string exponent = r.one_in(2) ? u"E" : u"e";
    exponent += sign(r);
    exponent += std::u16string(r.below(3), u'0');
    const long long magnitude =
        r.one_in(2) ? near[r.below(std::size(near))] : static_cast<long long>(r.below(100000));
    exponent += ascii(std::to_string(magnitude));
    // Digits appended to the exponent lengthen it: 499 followed by 7 becomes 4997, and 50000 with
    // three more digits has eight.
    if (r.one_in(4)) {
        exponent += digits(r, 1 + r.below(3));
    }
    return {sign(r) + mantissa + exponent + blanks(r), sep};
}

// Writes a value close to the largest finite or smallest normal one with its separator at a random
// place, and adjusts the exponent so that the magnitude stays there.
TextCase range_limits(Random& r) {
    const char16_t sep = separator(r);
    // The largest finite value is about 1.18973149535723176502e4932, the smallest normal
    // 3.36210314311209350626e-4932.
    static constexpr std::string_view tops[] = {"118973149535723176502", "118973149535723176",
                                                "1189731495357231765", "11897314953572317"};
    static constexpr std::string_view bottoms[] = {"336210314311209350626", "3362103143112093",
                                                   "33621031431120935"};
    std::u16string mantissa;
    long long point; // decimal exponent of the mantissa's first digit
    if (r.one_in(2)) {
        mantissa = ascii(tops[r.below(std::size(tops))]);
        point = 4932;
    } else {
        mantissa = ascii(bottoms[r.below(std::size(bottoms))]);
        point = -4932;
    }
    // Wiggle the last digits and where the separator stands.
    const std::size_t keep = mantissa.size() - r.below(4);
    mantissa = mantissa.substr(0, keep) + digits(r, mantissa.size() - keep);
    const std::size_t before = r.below(mantissa.size() + 1);
    std::u16string text = mantissa.substr(0, before);
    if (before < mantissa.size() || r.one_in(2)) {
        text += sep + mantissa.substr(before);
    }
    // Moves the exponent against the separator. With "11897314953572317" and before = 3 the text
    // is 118,97314953572317 and the exponent 4932 - 3 + 1 = 4930, again about 1.19e4932. The last
    // term then shifts the value by a factor of ten either way, or not at all.
    const long long exponent = point - static_cast<long long>(before) + 1 + r.between(-1, 1);
    return {sign(r) + text + exponent_part(r, exponent), sep};
}

TextCase subnormals(Random& r) {
    const char16_t sep = separator(r);
    std::u16string mantissa = leading_digit_then(r, 1 + r.below(20));
    // The smallest subnormal is about 3.6e-4951 and the smallest normal about 3.4e-4932. With up
    // to 20 digits in front, these exponents give results that vanish to zero, subnormals and
    // small normal values.
    long long exponent = r.between(-4975, -4925);
    std::u16string text = mantissa;
    if (r.one_in(3)) {
        // Fraction digits that push the scale to -5120 and beyond.
        const std::size_t fraction = r.below(400);
        text += sep + digits(r, fraction);
        // Fraction digits lower the scale further: exponent -4800 with 399 of them puts the last
        // digit at 10^-5199.
        exponent = r.between(-4999, -4700);
    }
    return {sign(r) + text + exponent_part(r, exponent), sep};
}

// Strings of 0 to 11 characters, mostly from those a number may contain, in random order. What is
// tested here is mainly whether both sides accept or refuse the same texts. Zero, comma and E
// stand twice in the alphabet to be drawn more often.
TextCase grammar(Random& r) {
    static constexpr char16_t alphabet[] = {u' ', u'+', u'-', u'0', u'1', u'5', u'9', u',',
                                            u'.', u'E', u'e', u'7', u'0', u',', u'E', u'3'};
    // Characters a lenient reader might take for blanks, digits, separators or a minus sign, plus
    // an embedded NUL and a lone surrogate.
    static constexpr char16_t strangers[] = {u'\t',  u'x', u'\0',  0x00A0, 0xFF10, 0x066B,
                                             0x0660, u'D', 0xD800, 0x2212, u'_',   u'\''};
    const char16_t sep = separator(r);
    std::u16string text;
    const std::size_t length = r.below(12);
    for (std::size_t i = 0; i < length; ++i) {
        text += r.one_in(40) ? strangers[r.below(std::size(strangers))]
                             : alphabet[r.below(std::size(alphabet))];
    }
    return {text, sep};
}

// Reads every text with both implementations and compares the optionals: two refusals agree, while
// a refusal against a value is a mismatch just as two different values are. The salt must differ
// between categories, or they would draw from the same sequence.
void check_reading(int salt, const std::function<TextCase(Random&)>& generate) {
    Random r(static_cast<std::uint64_t>(salt));
    Mismatches mismatches;
    for (int i = 0; i < cases_per_category; ++i) {
        const TextCase c = generate(r);
        const auto product = rtl::try_str_to_float(c.text, c.separator);
        const auto expected = model::read_number(c.text, c.separator);
        const std::optional<Bits80> got =
            product ? std::optional<Bits80>(product->bits()) : std::nullopt;
        if (got != expected) {
            mismatches.add("'" + printable(c.text) + "' separator '" +
                           printable(std::u16string(1, c.separator)) + "': product " +
                           reading(got) + ", model " + reading(expected));
        }
    }
    mismatches.expect_none("texts", cases_per_category);
}

TEST(StrToFloatModel, Integers) {
    check_reading(1, integers);
}
TEST(StrToFloatModel, LongFractions) {
    check_reading(2, long_fractions);
}
TEST(StrToFloatModel, ExponentsNearTheDigitRule) {
    check_reading(3, exponent_rule);
}
TEST(StrToFloatModel, RangeLimits) {
    check_reading(4, range_limits);
}
TEST(StrToFloatModel, SubnormalResults) {
    check_reading(5, subnormals);
}
TEST(StrToFloatModel, Grammar) {
    check_reading(6, grammar);
}

// ---- Values ---------------------------------------------------------------------------

Bits80 canonical(Random& r) {
    // The bound leaves out the top exponent, which encodes infinities and NaNs. write_number()
    // takes canonical values only, hence the canonical() call on the random pattern.
    const auto exponent = static_cast<unsigned>(r.below(Bits80::max_exponent));
    const std::uint64_t significand = r.bits();
    return Bits80::make(r.one_in(2), exponent, significand).canonical();
}

// The first digit is never 0, so the result has exactly `count` significant digits for counts from
// 1 up, and its value is not zero.
std::string ascii_digits(Random& r, std::size_t count) {
    std::string out(1, static_cast<char>('1' + r.below(9)));
    for (std::size_t i = 1; i < count; ++i) {
        out += static_cast<char>('0' + r.below(10));
    }
    return out;
}

// Decimal exponent for a mantissa of `count` digits so that the value stays finite.
long long decimal_exponent(Random& r, std::size_t count) {
    const auto n = static_cast<long long>(count);
    // A mantissa of n digits is below 10^n, so the upper bound 4931 - n keeps the value under
    // 1e4931: 17 digits go with at most e4914. At the lower bound it is at least 1e-4932, just
    // inside the subnormals. A third of the draws stay between about 1e-31 and 1e30.
    return r.one_in(3) ? r.between(-30, 30) - n : r.between(-4931 - n, 4931 - n);
}

Bits80 negated_sometimes(Random& r, Bits80 b) {
    return r.one_in(2) ? b.negated() : b;
}

// Values whose 16th significant digit is a 5 followed by zeros, or just around it: where
// rounding to 18 digits first decides the 15-digit result.
Bits80 sixteenth_digit_ties(Random& r) {
    std::string mantissa = ascii_digits(r, 15);
    // Appended to 15 digits, "5" is an exact tie, and "4999999" lies below it. Rounding that one
    // to 18 digits first turns 499|9999 into 500, a tie that may then go up, whereas rounding
    // straight to 15 digits goes down.
    static constexpr std::string_view tails[] = {"5", "49999", "4999999", "50001", "5000000"};
    mantissa += tails[r.below(std::size(tails))];
    const long long e = decimal_exponent(r, mantissa.size());
    const Bits80 near = model::nearest(mantissa + "e" + std::to_string(e));
    // The decimal tie often has no exact binary value, so the neighbours up to four places away on
    // both sides are tried too.
    return negated_sometimes(r, model::step_away(near, static_cast<int>(r.between(-4, 4))));
}

Bits80 powers_of_ten(Random& r) {
    // Runs of nines that carry into the next power of ten when rounded to 15 digits, one ending in
    // 49 that must not carry, and a tie just above a power.
    static constexpr std::string_view mantissas[] = {"1", "9999999999999995", "99999999999999949",
                                                     "999999999999999999", "1000000000000005"};
    const std::string mantissa(mantissas[r.below(std::size(mantissas))]);
    const long long e = r.one_in(4)
                            ? r.between(-24, 24)
                            : r.between(-4931, 4931 - static_cast<long long>(mantissa.size()));
    const Bits80 near = model::nearest(mantissa + "e" + std::to_string(e));
    return negated_sometimes(r, model::step_away(near, static_cast<int>(r.between(-6, 6))));
}

// Results of the run time's own arithmetic on decimal operands.
Bits80 arithmetic_results(Random& r) {
    for (;;) {
        const std::size_t na = 1 + r.below(17);
        const std::size_t nb = 1 + r.below(17);
        const long long ea = r.one_in(2) ? r.between(-20, 20) : decimal_exponent(r, na);
        const long long eb = r.one_in(2) ? r.between(-20, 20) : decimal_exponent(r, nb);
        const rtl::Extended a = rtl::Extended::from_bits(
            model::nearest(ascii_digits(r, na) + "e" + std::to_string(ea)));
        const rtl::Extended b = rtl::Extended::from_bits(
            model::nearest(ascii_digits(r, nb) + "e" + std::to_string(eb)));
        try {
            switch (r.below(4)) {
            case 0:
                return rtl::add(a, -b).bits();
            case 1:
                return rtl::subtract(a, b * 3).bits();
            case 2:
                return rtl::multiply(a, b).bits();
            default:
                return rtl::divide(a, b).bits();
            }
        } catch (const rtl::Error&) {
            // An overflow: draw again.
        }
    }
}

Bits80 range_edges(Random& r) {
    constexpr std::uint64_t top = Bits80::integer_bit;
    switch (r.below(5)) {
    case 0: // the largest values
        // All significand bits set under exponent 0x7FFE is the largest finite value, so the steps
        // go downwards only.
        return negated_sometimes(
            r, model::step_away(Bits80{~0ULL, 0x7FFE}, -static_cast<int>(r.below(2000))));
    case 1: // around the smallest normal value, on both sides
        return negated_sometimes(
            r, model::step_away(Bits80{top, 1}, static_cast<int>(r.between(-2000, 2000))));
    case 2: // subnormals
        // A shift of at least 1 clears the integer bit, as a canonical pattern with exponent 0
        // requires. Shifts up to 63 spread the values over all the subnormal magnitudes.
        return negated_sometimes(r, Bits80{r.bits() >> (1 + r.below(63)), 0});
    case 3: // integers
        // Shifts of 0 to 63 give integers of every bit length, and the 64-bit significand holds
        // each of them exactly.
        return negated_sometimes(r, model::nearest(std::to_string(r.bits() >> r.below(64))));
    default: // the bounds of the plain form
        // At 999999999999999.5 rounding to 15 digits can carry to a sixteenth, and below 0.0001
        // the exponent form begins. Fifty places either way cover both sides of each bound.
        return negated_sometimes(
            r, model::step_away(model::nearest(r.one_in(2) ? "999999999999999.5" : "0.0001"),
                                static_cast<int>(r.between(-50, 50))));
    }
}

void check_writing(int salt, const std::function<Bits80(Random&)>& generate) {
    Random r(static_cast<std::uint64_t>(salt));
    Mismatches mismatches;
    char16_t buffer[rtl::float_text_capacity];
    for (int i = 0; i < cases_per_category; ++i) {
        const Bits80 value = generate(r);
        const char16_t sep = r.one_in(4) ? u'.' : u',';
        // format_float() has filled the buffer by the time the string copies from it, since
        // arguments are evaluated before the constructor runs. The buffer can therefore be reused
        // for every case.
        const std::u16string product(
            buffer, rtl::format_float(rtl::Extended::from_bits(value), sep, buffer));
        const std::u16string expected = model::write_number(value, sep);
        if (product != expected) {
            mismatches.add(model::hex(value) + ": product '" + printable(product) + "', model '" +
                           printable(expected) + "'");
        }
    }
    mismatches.expect_none("values", cases_per_category);
}

TEST(FloatToStrModel, CanonicalBitPatterns) {
    check_writing(11, canonical);
}
TEST(FloatToStrModel, SixteenthDigitTies) {
    check_writing(12, sixteenth_digit_ties);
}
TEST(FloatToStrModel, AroundPowersOfTen) {
    check_writing(13, powers_of_ten);
}
TEST(FloatToStrModel, ArithmeticResults) {
    check_writing(14, arithmetic_results);
}
TEST(FloatToStrModel, RangeEdges) {
    check_writing(15, range_edges);
}

// The factors that both conversions scale by, each the extended value nearest to its power.
TEST(PowersOfTen, EachFactorIsTheNearestValue) {
    // The three tables step by 1, 32 and 512, so one factor from each makes any power up to
    // 10^5119: 4932 = 512 * 9 + 32 * 10 + 4. Comparing bits catches an entry that is off by a
    // single place.
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(rtl::detail::small_powers_of_ten[k].bits(),
                  model::nearest("1e" + std::to_string(k)))
            << k;
    }
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(rtl::detail::medium_powers_of_ten[k].bits(),
                  model::nearest("1e" + std::to_string(32 * k)))
            << 32 * k;
    }
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(rtl::detail::large_powers_of_ten[k].bits(),
                  model::nearest("1e" + std::to_string(512 * k)))
            << 512 * k;
    }
}

// The model itself, on the cases whose results are known by heart, so that a fault in it
// does not pass as agreement.
TEST(ConversionModel, KnownValues) {
    EXPECT_EQ(model::hex(*model::read_number(u"1", u',')), "3fff:8000000000000000");
    EXPECT_EQ(model::hex(*model::read_number(u"-0", u',')), "8000:0000000000000000");
    // Compares the sign and exponent field alone, which are zero for a positive subnormal or zero.
    EXPECT_EQ(model::hex(*model::read_number(u"1E-4951", u',')).substr(0, 5), "0000:");
    EXPECT_FALSE(model::read_number(u"1E5000", u','));
    EXPECT_TRUE(model::read_number(u"1E0499", u','));
    EXPECT_FALSE(model::read_number(u"E5", u','));
    // Sixteen digits are rounded to fifteen: the final 6 raises the 5 before it, and the number no
    // longer fits the plain form.
    EXPECT_EQ(model::write_number(*model::read_number(u"1234567890123456", u','), u','),
              u"1,23456789012346E15");
    EXPECT_EQ(model::write_number(model::nearest("0.00001"), u','), u"1E-5");
    EXPECT_EQ(model::write_number(model::nearest("999999999999999"), u','), u"999999999999999");
    EXPECT_EQ(model::write_number(model::nearest("0.000123"), u','), u"0,000123");
    // One place below the smallest normal value is the largest subnormal, and the expected text
    // for it is a plain zero.
    EXPECT_EQ(model::write_number(model::step_away(Bits80{Bits80::integer_bit, 1}, -1), u','),
              u"0");
}

} // namespace
