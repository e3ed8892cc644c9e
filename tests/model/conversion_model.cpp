/*
 * Computes with MPFR what decimal text and 80-bit extended values convert to, repeating the
 * separate roundings of a stepwise algorithm instead of rounding an exact result once. Reading
 * gathers the digits into a rounded integer, scales it by powers of ten from a shared table and
 * packs the bits; writing unpacks them, scales by the same table to 18 digits and cuts the text to
 * 15. Rounded steps pass through round_step, which relies on the process-wide exponent range, so
 * the public functions that use MPFR set that range first. Stepping between neighbouring values
 * needs no MPFR and works on the bits alone.
 */
#include "conversion_model.h"

#include <mpfr.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace model {
namespace {

// The x87 extended format in MPFR's terms (significand in [1/2, 1)): the largest finite
// value is below 2^16384, the smallest subnormal is 2^-16445 = 1/2 * 2^-16444.
constexpr mpfr_prec_t precision = 64;
// mpfr_subnormalize takes the start of the subnormal range from this limit and the precision, so
// the two constants belong together.
constexpr mpfr_exp_t lowest_exponent = -16444;
constexpr mpfr_exp_t highest_exponent = 16384;
// Equals lowest_exponent + 63: from here up a value has all 64 bits, and below it loses one bit
// for each exponent.
constexpr long normal_threshold_exponent = -16381; // 2^-16382, the smallest normal value

// Owns one MPFR variable, which holds NaN until it is set. Copying is disabled because two objects
// would share and free the same digits.
class Number {
  public:
    explicit Number(mpfr_prec_t bits = precision) { mpfr_init2(value_, bits); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    ~Number() { mpfr_clear(value_); }
    mpfr_ptr get() noexcept { return value_; }
    mpfr_srcptr get() const noexcept { return value_; }

  private:
    mpfr_t value_;
};

// Puts MPFR into the extended range for the whole process; the model is its only user.
void enter_extended_range() {
    // The static makes the setting happen once. If it throws, the initialisation does not count as
    // done and the next call tries again.
    static const bool done = [] {
        if (mpfr_set_emin(lowest_exponent) != 0 || mpfr_set_emax(highest_exponent) != 0) {
            throw std::runtime_error("MPFR refused the extended exponent range");
        }
        return true;
    }();
    (void)done;
}

// One step, rounded once: the MPFR result with its ternary value, then subnormalised.
void round_step(mpfr_ptr result, int ternary) {
    // The ternary value says on which side of the exact result the first rounding fell, so a tiny
    // value is not rounded twice. It must come from the operation that has just written this
    // result; normal values pass unchanged.
    mpfr_subnormalize(result, ternary, MPFR_RNDN);
}

// 10^k rounded to the extended format; infinite beyond its range.
void power_of_ten(mpfr_ptr out, unsigned long k) {
    // The largest finite value is about 1.19 * 10^4932, so 10^4932 is the last power that fits.
    if (k >= 4933) {
        mpfr_set_inf(out, 1);
        return;
    }
    round_step(out, mpfr_ui_pow_ui(out, 10, k, MPFR_RNDN));
}

// The three tables together reach 31 + 480 + 4608 = 5119, and every entry is finite.
struct Factors {
    std::array<Number, 32> units;        // 10^0 .. 10^31
    std::array<Number, 16> thirty_twos;  // 10^(32 j), j = 0 .. 15
    std::array<Number, 10> five_twelves; // 10^(512 j), j = 0 .. 9; beyond: infinite
    Factors() {
        // Must precede the powers, which are rounded under this range.
        enter_extended_range();
        for (unsigned long j = 0; j < units.size(); ++j) {
            power_of_ten(units[j].get(), j);
        }
        for (unsigned long j = 0; j < thirty_twos.size(); ++j) {
            power_of_ten(thirty_twos[j].get(), 32 * j);
        }
        for (unsigned long j = 0; j < five_twelves.size(); ++j) {
            power_of_ten(five_twelves[j].get(), 512 * j);
        }
    }
};

const Factors& factors() {
    static const Factors table;
    return table;
}

// x * 10^n or x / 10^-n by the three factors in turn. False as soon as a step is infinite.
bool scale(mpfr_ptr x, long long n) {
    const Factors& f = factors();
    const bool up = n > 0;
    // Negating n directly would overflow for the lowest long long. For n = -5 this gives 4 + 1 =
    // 5.
    const unsigned long long m =
        n >= 0 ? static_cast<unsigned long long>(n) : static_cast<unsigned long long>(-(n + 1)) + 1;
    // Stands in for powers from 10^5120 on. Scaling up by it makes a non-zero x infinite and scale
    // returns false; scaling down by it gives zero, which counts as success.
    Number infinite;
    mpfr_set_inf(infinite.get(), 1);
    const unsigned long long big = m / 512;
    // Splits the exponent into its three digits: for m = 1000 they are 8, 15 and 1, as 8 + 15 * 32
    // + 512 = 1000.
    mpfr_srcptr steps[3] = {f.units[m % 32].get(), f.thirty_twos[(m / 32) % 16].get(),
                            big < f.five_twelves.size() ? f.five_twelves[big].get()
                                                        : infinite.get()};
    for (mpfr_srcptr factor : steps) {
        // Division by 10^m is used for negative exponents because 10^-m has no exact binary form
        // and would bring in an error of its own.
        const int t = up ? mpfr_mul(x, x, factor, MPFR_RNDN) : mpfr_div(x, x, factor, MPFR_RNDN);
        round_step(x, t);
        if (mpfr_inf_p(x)) {
            return false;
        }
    }
    return true;
}

// Packs a finite value exactly, keeping the sign of zero; infinity and NaN throw.
Bits80 to_bits(mpfr_srcptr x) {
    const bool negative = mpfr_signbit(x) != 0;
    if (mpfr_zero_p(x)) {
        return Bits80::make(negative, 0, 0);
    }
    if (!mpfr_number_p(x)) {
        throw std::logic_error("the model produced a value that is not finite");
    }
    const long e = mpfr_get_exp(x);
    // Two spare bits keep a value that is too wide from being rounded here, so the integer check
    // below can find it.
    Number scaled(precision + 2);
    long biased = 0;
    if (e >= normal_threshold_exponent) {
        // MPFR holds 1.0 as 1/2 * 2^1, so e = 1 gives the biased exponent 16383 and the
        // significand 2^63.
        biased = e + 16382;
        mpfr_mul_2si(scaled.get(), x, 64 - e, MPFR_RNDN);
    } else {
        // Subnormals count in units of 2^-16445, the smallest value, under a biased exponent of 0.
        mpfr_mul_2si(scaled.get(), x, 16445, MPFR_RNDN);
    }
    mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
    if (!mpfr_integer_p(scaled.get())) {
        throw std::logic_error("the model produced a value with more than 64 bits");
    }
    return Bits80::make(negative, static_cast<unsigned>(biased),
                        static_cast<std::uint64_t>(mpfr_get_uj(scaled.get(), MPFR_RNDN)));
}

void from_bits(mpfr_ptr x, Bits80 bits) {
    const unsigned biased = bits.exponent();
    if (biased == Bits80::max_exponent) {
        throw std::invalid_argument("the model takes finite values only");
    }
    mpfr_set_uj(x, bits.significand, MPFR_RNDN);
    // The reverse of to_bits: an exponent equal to the bias shifts by -63, which turns the
    // significand 2^63 into 1. Biased exponent 0 has the same unit as 1.
    const long shift = biased == 0 ? -16445 : static_cast<long>(biased) - Bits80::bias - 63;
    mpfr_mul_2si(x, x, shift, MPFR_RNDN);
    if (bits.negative()) {
        mpfr_neg(x, x, MPFR_RNDN);
    }
}

bool is_decimal_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Increments a string of decimal digits; false when it was all nines (it is then all zeros).
bool increment(std::string& digits) {
    // Carries leftwards through the nines: "129" becomes "130", while "999" becomes "000" and
    // leaves the lost leading 1 to the caller.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

} // namespace

// Accepts spaces, a sign, digits with at most one separator, an exponent and spaces again.
// Anything left over, or a value beyond the range, gives nullopt.
std::optional<Bits80> read_number(std::u16string_view text, char16_t separator) {
    enter_extended_range();
    std::size_t at = 0;
    auto next_is = [&](auto&& accept) { return at < text.size() && accept(text[at]); };
    auto is = [](char16_t wanted) { return [wanted](char16_t c) { return c == wanted; }; };
    auto is_sign = [](char16_t c) { return c == u'+' || c == u'-'; };

    while (next_is(is(u' '))) {
        ++at;
    }
    bool minus = false;
    if (next_is(is_sign)) {
        minus = text[at++] == u'-';
    }

    Number integer;
    // A new Number is NaN, so it needs a start value. The sign is applied at the very end, which
    // lets "-0" come out as negative zero.
    mpfr_set_zero(integer.get(), 1);
    std::size_t mantissa_characters = 0;
    long long after_separator = 0;
    bool separator_seen = false;
    bool finite = true;
    for (;;) {
        if (next_is(is_decimal_digit)) {
            const unsigned long digit = text[at++] - u'0';
            // Multiplying and adding round separately, so digits past the 64-bit precision are
            // absorbed one at a time and not as one exact integer.
            round_step(integer.get(), mpfr_mul_ui(integer.get(), integer.get(), 10, MPFR_RNDN));
            round_step(integer.get(), mpfr_add_ui(integer.get(), integer.get(), digit, MPFR_RNDN));
            finite = finite && !mpfr_inf_p(integer.get());
            // The separator is first ignored and made up for in the scale: "12,34" is gathered as
            // 1234 with a count of 2.
            after_separator += separator_seen ? 1 : 0;
        } else if (!separator_seen && next_is(is(separator))) {
            separator_seen = true;
            ++at;
        } else {
            break;
        }
        // The separator counts too, so a separator without digits is read as zero.
        ++mantissa_characters;
    }
    if (mantissa_characters == 0 || !finite) {
        return std::nullopt;
    }

    long long exponent = 0;
    if (next_is(is(u'E')) || next_is(is(u'e'))) {
        ++at;
        bool exponent_minus = false;
        if (next_is(is_sign)) {
            exponent_minus = text[at++] == u'-';
        }
        long long magnitude = 0;
        // Stops once the magnitude reaches 500, so 4999 is the largest exponent. In "5000" the
        // last zero stays unread and the text is refused. An "E" without digits means exponent 0.
        while (magnitude < 500 && next_is(is_decimal_digit)) {
            magnitude = 10 * magnitude + (text[at++] - u'0');
        }
        exponent = exponent_minus ? -magnitude : magnitude;
    }
    while (next_is(is(u' '))) {
        ++at;
    }
    if (at != text.size()) {
        return std::nullopt;
    }

    // "1,5E3" is 15 with one fraction digit, so it is scaled by 10^(3 - 1) to 1500.
    if (!scale(integer.get(), exponent - after_separator)) {
        return std::nullopt;
    }
    if (minus) {
        mpfr_neg(integer.get(), integer.get(), MPFR_RNDN);
    }
    return to_bits(integer.get());
}

std::u16string write_number(Bits80 value, char16_t separator) {
    enter_extended_range();
    Number x;
    from_bits(x.get(), value);
    const bool negative = mpfr_signbit(x.get()) != 0;
    mpfr_abs(x.get(), x.get(), MPFR_RNDN);
    // Subnormal values are written as zero, and zero never carries a sign.
    if (mpfr_zero_p(x.get()) || mpfr_get_exp(x.get()) < normal_threshold_exponent) {
        return u"0";
    }

    // The exact decimal exponent: x = 0.d1d2... x 10^exponent10 with d1 non-zero.
    mpfr_exp_t exponent10 = 0;
    // Only the exponent is wanted. Rounding toward zero keeps a value just below a power of ten
    // from being counted as having one more digit.
    char* leading = mpfr_get_str(nullptr, &exponent10, 10, 3, x.get(), MPFR_RNDZ);
    mpfr_free_str(leading);

    // Scale to an 18-digit integer, rounding to nearest even; a rounding that reaches
    // 10^18 (or falls short of 10^17) moves the scale by one.
    long long scale_by = 18 - static_cast<long long>(exponent10);
    std::uint64_t eighteen = 0;
    for (int tries = 0;; ++tries) {
        if (tries == 8) {
            throw std::logic_error("the model found no 18-digit scale for " + hex(value));
        }
        Number scaled;
        // Each try starts from x again, so the roundings of a failed try do not carry over.
        mpfr_set(scaled.get(), x.get(), MPFR_RNDN);
        if (!scale(scaled.get(), scale_by)) {
            throw std::logic_error("the model's 18-digit scaling overflowed for " + hex(value));
        }
        round_step(scaled.get(), mpfr_rint(scaled.get(), scaled.get(), MPFR_RNDN));
        eighteen = static_cast<std::uint64_t>(mpfr_get_uj(scaled.get(), MPFR_RNDN));
        if (eighteen >= 1'000'000'000'000'000'000ULL) {
            --scale_by;
        } else if (eighteen < 100'000'000'000'000'000ULL) {
            ++scale_by;
        } else {
            break;
        }
    }
    long long e = 18 - scale_by; // x ~ 0.d1..d18 x 10^e

    char text18[24];
    std::snprintf(text18, sizeof text18, "%018llu", static_cast<unsigned long long>(eighteen));
    std::string digits(text18, 15);
    // The sixteenth of the 18 digits decides, with halves going up. With fifteen nines and a 5
    // after them the carry runs out of the string, and the digits become "1" with the exponent one
    // higher.
    if (text18[15] >= '5' && !increment(digits)) {
        digits = "1";
        ++e;
    }
    // Keeps at least one digit.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const long long k = static_cast<long long>(digits.size());

    std::u16string out;
    if (negative) {
        out += u'-';
    }
    auto put = [&out](std::string_view ascii) {
        for (char c : ascii) {
            out += static_cast<char16_t>(c);
        }
    };
    // Plain notation covers e from -3 to 15: 0,0001 has e = -3 and is written out, 0,00001 becomes
    // 1E-5, and 10^15, with e = 16, becomes 1E15.
    if (e > 15 || e < -3) {
        put(digits.substr(0, 1));
        if (k > 1) {
            out += separator;
            put(std::string_view(digits).substr(1));
        }
        put("E");
        put(std::to_string(e - 1));
    } else if (e <= 0) {
        put("0");
        out += separator;
        put(std::string(static_cast<std::size_t>(-e), '0'));
        put(digits);
    } else {
        const auto whole = static_cast<std::size_t>(e);
        std::string padded = digits;
        // Fills up the places before the separator: digits "15" with e = 4 give 1500.
        if (padded.size() < whole) {
            padded.append(whole - padded.size(), '0');
        }
        put(std::string_view(padded).substr(0, whole));
        // Digits "125" with e = 2 leave a fraction, giving 12 and 5 around the separator.
        if (padded.size() > whole) {
            out += separator;
            put(std::string_view(padded).substr(whole));
        }
    }
    return out;
}

std::string hex(Bits80 value) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", value.sign_exponent,
                  static_cast<unsigned long long>(value.significand));
    return text;
}

Bits80 nearest(std::string_view decimal) {
    enter_extended_range();
    Number x;
    // mpfr_strtofr needs a closing null, which a string_view need not have.
    const std::string copy(decimal);
    char* end = nullptr;
    // One rounding from the exact decimal, subnormals included, unlike the stepwise read_number. A
    // decimal too large becomes infinite and makes to_bits throw.
    round_step(x.get(), mpfr_strtofr(x.get(), copy.c_str(), &end, 10, MPFR_RNDN));
    if (end != copy.c_str() + copy.size()) {
        throw std::invalid_argument("not a decimal: " + copy);
    }
    return to_bits(x.get());
}

// Moves to the neighbouring values one at a time, upwards for positive steps and downwards for
// negative ones.
Bits80 step_away(Bits80 value, int steps) {
    constexpr std::uint64_t top = Bits80::integer_bit;
    const auto magnitude_up = [&](Bits80& v) {
        const unsigned e = v.exponent();
        // A full significand carries into the exponent; the largest finite value stays where it
        // is.
        if (v.significand == ~0ULL) {
            if (e + 1 < Bits80::max_exponent) {
                v.sign_exponent = static_cast<std::uint16_t>(v.sign_exponent + 1);
                v.significand = top;
            }
        } else if (e == 0 && v.significand == top - 1) {
            // The largest subnormal is followed by the smallest normal value, with exponent 1 and
            // only the integer bit set.
            v.sign_exponent = static_cast<std::uint16_t>(v.sign_exponent + 1);
            v.significand = top;
        } else {
            ++v.significand;
        }
    };
    const auto magnitude_down = [&](Bits80& v) {
        const unsigned e = v.exponent();
        if (e >= 1 && v.significand == top) {
            v.sign_exponent = static_cast<std::uint16_t>(v.sign_exponent - 1);
            // Below the smallest normal value lies the largest subnormal, without the integer bit;
            // elsewhere the significand below is all ones.
            v.significand = e == 1 ? top - 1 : ~0ULL;
        } else {
            --v.significand;
        }
    };
    for (; steps != 0; steps += steps > 0 ? -1 : 1) {
        const bool negative = value.negative();
        const bool zero = value.is_zero();
        // The magnitude shrinks when a negative value goes up or a positive one goes down.
        const bool toward_zero = !zero && (negative == (steps > 0));
        if (toward_zero) {
            magnitude_down(value);
        } else {
            if (zero) {
                // Zero takes the sign of the direction, so both zeros count as one place: going
                // up, either leads to the smallest positive value.
                value = Bits80::make(steps < 0, 0, 0);
            }
            magnitude_up(value);
        }
    }
    return value;
}

} // namespace model
