#include "rtl/float_to_str.h"

#include <cstdint>
#include <cstring>

#include "rtl/decimal_separator.h"
#include "rtl/powers_of_ten.h"
#include "rtl/x87.h"

namespace rtl {
namespace {

constexpr std::uint64_t ten_to_17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_18 = 1'000'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_14 = 100'000'000'000'000ULL;
constexpr std::uint64_t ten_to_15 = 1'000'000'000'000'000ULL;

// Nearest integer, ties to even, for 0 <= y < 2^63: in [2^63, 2^64) the unit in the last place
// is 1, so the sum's significand is 2^63 plus the rounded value. Read from the bits, it needs
// no x87 rounding-mode switch.
std::uint64_t round_to_integer(Extended y) noexcept {
    constexpr std::uint64_t two_to_63 = std::uint64_t{1} << 63;
    static constexpr Extended offset = Extended::from_bits({two_to_63, ExtendedBits::bias + 63});
    const Extended shifted = y + offset;
    return shifted.bits().significand - two_to_63;
}

// "00" to "99" in UTF-16, so two output digits are one 32-bit copy.
struct DigitPairs {
    char16_t pairs[200];
    constexpr DigitPairs() : pairs() {
        for (int i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char16_t>(u'0' + i / 10);
            pairs[2 * i + 1] = static_cast<char16_t>(u'0' + i % 10);
        }
    }
};
constexpr DigitPairs digit_pairs;

// Writes value as exactly count decimal digits (count <= 8), leading zeros included.
void write_digits(std::uint32_t value, char16_t* out, int count) noexcept {
    int i = count;
    while (i >= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        i -= 2;
        std::memcpy(out + i, digit_pairs.pairs + 2 * pair, 2 * sizeof(char16_t));
    }
    if (i == 1) {
        out[0] = static_cast<char16_t>(u'0' + value);
    }
}

// Drops trailing zeros of a 15-digit integer; returns how many digits are left.
int trim_trailing_zeros(std::uint64_t& digits) noexcept {
    int count = 15;
    if (digits % 100'000'000 == 0) {
        digits /= 100'000'000;
        count -= 8;
    }
    if (digits % 10'000 == 0) {
        digits /= 10'000;
        count -= 4;
    }
    if (digits % 100 == 0) {
        digits /= 100;
        count -= 2;
    }
    if (digits % 10 == 0) {
        digits /= 10;
        count -= 1;
    }
    return count;
}

// Writes the count digits of value (count <= 15).
void write_all_digits(std::uint64_t value, char16_t* out, int count) noexcept {
    if (count > 8) {
        write_digits(static_cast<std::uint32_t>(value / 100'000'000), out, count - 8);
        write_digits(static_cast<std::uint32_t>(value % 100'000'000), out + count - 8, 8);
    } else {
        write_digits(static_cast<std::uint32_t>(value), out, count);
    }
}

std::size_t copy_ascii(const char* text, char16_t (&out)[float_text_capacity]) noexcept {
    std::size_t n = 0;
    for (; text[n] != '\0'; ++n) {
        out[n] = static_cast<char16_t>(text[n]);
    }
    return n;
}

} // namespace

std::size_t format_float(Extended value, char16_t separator,
                         char16_t (&out)[float_text_capacity]) noexcept {
    const ExtendedBits f = value.bits();
    constexpr std::uint64_t integer_bit = ExtendedBits::integer_bit;
    if (f.exponent() == ExtendedBits::max_exponent) {
        return copy_ascii(f.is_nan() ? "NAN" : (f.negative() ? "-INF" : "INF"), out);
    }
    if (f.exponent() == 0) {
        return copy_ascii("0", out); // zero and subnormals
    }
    if ((f.significand & integer_bit) == 0) {
        return copy_ascii("NAN", out); // an unnormal: not a value the x87 computes with
    }

    const X87Scope scope;
    Extended magnitude = f.negative() ? -value : value;
    x87_fence(magnitude);
    // log10(magnitude) = (b + log2(1.m)) * log10(2) with log2(1.m) taken as m, in fixed point
    // (16 fraction bits, log10(2) as 78913 / 2^18): the integer part is rarely off by one,
    // and the loop below corrects it.
    const long long binary_exponent = static_cast<long long>(f.exponent()) - ExtendedBits::bias;
    const long long fixed_log2 =
        binary_exponent * 65536 + static_cast<long long>((f.significand & ~integer_bit) >> 47);
    const long long estimate = (fixed_log2 * 78913) >> 34; // arithmetic shift: floor
    long long scale = 17 - estimate;
    std::uint64_t digits = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Extended scaled = magnitude;
        scale_by_power_of_ten(scaled, scale);
        digits = round_to_integer(scaled);
        if (digits >= ten_to_18) {
            --scale;
        } else if (digits < ten_to_17) {
            ++scale;
        } else {
            break;
        }
    }

    // magnitude = 0.d1d2...d18 x 10^e; the 16th digit alone rounds to 15.
    long long e = 18 - scale;
    std::uint64_t kept = digits / 1000;
    if ((digits / 100) % 10 >= 5) {
        ++kept;
        if (kept == ten_to_15) {
            kept = ten_to_14;
            ++e;
        }
    }
    const int count = trim_trailing_zeros(kept);
    char16_t d[16];
    write_all_digits(kept, d, count);

    std::size_t n = 0;
    if (f.negative()) {
        out[n++] = u'-';
    }
    auto append = [&](const char16_t* from, long long length) {
        std::memcpy(out + n, from, static_cast<std::size_t>(length) * sizeof(char16_t));
        n += static_cast<std::size_t>(length);
    };
    if (e > 15 || e < -3) {
        out[n++] = d[0];
        if (count > 1) {
            out[n++] = separator;
            append(d + 1, count - 1);
        }
        out[n++] = u'E';
        long long shown = e - 1;
        if (shown < 0) {
            out[n++] = u'-';
            shown = -shown;
        }
        const int width = shown >= 1000 ? 4 : shown >= 100 ? 3 : shown >= 10 ? 2 : 1;
        write_digits(static_cast<std::uint32_t>(shown), out + n, width);
        n += static_cast<std::size_t>(width);
    } else if (e <= 0) {
        out[n++] = u'0';
        out[n++] = separator;
        for (long long k = 0; k < -e; ++k) {
            out[n++] = u'0';
        }
        append(d, count);
    } else if (count > e) {
        append(d, e);
        out[n++] = separator;
        append(d + e, count - e);
    } else {
        append(d, count);
        for (long long k = count; k < e; ++k) {
            out[n++] = u'0';
        }
    }
    return n;
}

std::u16string FloatToStr(Extended value) {
    char16_t buffer[float_text_capacity];
    const std::size_t length = format_float(value, decimal_separator(), buffer);
    return std::u16string(buffer, length);
}

} // namespace rtl
