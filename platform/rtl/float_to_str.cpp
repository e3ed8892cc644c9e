#include "rtl/float_to_str.h"

#include <cstdint>
#include <cstring>

#include "rtl/decimal_separator.h"
#include "rtl/powers_of_ten.h"

namespace rtl {
namespace {

constexpr std::uint64_t ten_to_17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_18 = 1'000'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_14 = 100'000'000'000'000ULL;
constexpr std::uint64_t ten_to_15 = 1'000'000'000'000'000ULL;

struct Fields {
    std::uint64_t significand;
    unsigned exponent; // biased, 15 bits
    bool negative;
};

Fields fields_of(Extended value) noexcept {
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &value, sizeof bytes);
    Fields f{};
    std::memcpy(&f.significand, bytes, 8);
    const unsigned top = static_cast<unsigned>(bytes[8] | (bytes[9] << 8));
    f.exponent = top & 0x7FFFu;
    f.negative = (top & 0x8000u) != 0;
    return f;
}

// Nearest integer, ties to even, for 0 <= y < 2^63: at 2^63 the unit in the last place is 1.
std::uint64_t round_to_integer(Extended y) noexcept {
    volatile Extended shifted = y + 0x1p63L;
    return static_cast<std::uint64_t>(shifted - 0x1p63L);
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
    const Fields f = fields_of(value);
    constexpr std::uint64_t integer_bit = 1ULL << 63;
    if (f.exponent == 0x7FFF) {
        const bool nan = (f.significand & ~integer_bit) != 0;
        return copy_ascii(nan ? "NAN" : (f.negative ? "-INF" : "INF"), out);
    }
    if (f.exponent == 0) {
        return copy_ascii("0", out); // zero and subnormals
    }
    if ((f.significand & integer_bit) == 0) {
        return copy_ascii("NAN", out); // an unnormal: not a value the x87 computes with
    }

    const Extended magnitude = f.negative ? -value : value;
    // floor(log10(magnitude)) is floor(b * log10(2)) or one more, b the binary exponent.
    const long long binary_exponent = static_cast<long long>(f.exponent) - 16383;
    const long long estimate = binary_exponent >= 0
                                   ? binary_exponent * 30103 / 100000
                                   : -((-binary_exponent * 30103 + 99999) / 100000);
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

    // magnitude = 0.d1d2...d18 x 10^e
    long long e = 18 - scale;
    std::uint64_t kept = digits / 1000;
    if ((digits / 100) % 10 >= 5) {
        ++kept;
        if (kept == ten_to_15) {
            kept = ten_to_14;
            ++e;
        }
    }
    char d[15];
    for (int k = 14; k >= 0; --k) {
        d[k] = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    long long count = 15;
    while (count > 1 && d[count - 1] == '0') {
        --count;
    }

    std::size_t n = 0;
    if (f.negative) {
        out[n++] = u'-';
    }
    if (e > 15 || e < -3) {
        out[n++] = static_cast<char16_t>(d[0]);
        if (count > 1) {
            out[n++] = separator;
            for (long long k = 1; k < count; ++k) {
                out[n++] = static_cast<char16_t>(d[k]);
            }
        }
        out[n++] = u'E';
        long long shown = e - 1;
        if (shown < 0) {
            out[n++] = u'-';
            shown = -shown;
        }
        char reversed[8];
        int r = 0;
        do {
            reversed[r++] = static_cast<char>('0' + shown % 10);
            shown /= 10;
        } while (shown != 0);
        while (r > 0) {
            out[n++] = static_cast<char16_t>(reversed[--r]);
        }
    } else if (e <= 0) {
        out[n++] = u'0';
        out[n++] = separator;
        for (long long k = 0; k < -e; ++k) {
            out[n++] = u'0';
        }
        for (long long k = 0; k < count; ++k) {
            out[n++] = static_cast<char16_t>(d[k]);
        }
    } else {
        for (long long k = 0; k < e; ++k) {
            out[n++] = k < count ? static_cast<char16_t>(d[k]) : u'0';
        }
        if (count > e) {
            out[n++] = separator;
            for (long long k = e; k < count; ++k) {
                out[n++] = static_cast<char16_t>(d[k]);
            }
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
