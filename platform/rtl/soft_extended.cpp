#include "rtl/soft_extended.h"

#include <bit>
#include <cstring>
#include <utility>

#include "rtl/wide_integer.h"

namespace rtl::soft {
namespace {

using Bits = ExtendedBits;
constexpr std::uint64_t top_bit = Bits::integer_bit;
constexpr int bias = Bits::bias;
constexpr int max_exponent = static_cast<int>(Bits::max_exponent);

constexpr Bits infinity(bool negative) {
    return Bits::make(negative, Bits::max_exponent, top_bit);
}
constexpr Bits zero(bool negative) {
    return Bits::make(negative, 0, 0);
}
// What the x87 delivers for an invalid operation with the exception masked.
constexpr Bits default_nan = Bits::make(true, Bits::max_exponent, 0xC000'0000'0000'0000ULL);

constexpr Bits quiet(Bits nan) {
    nan.significand |= 1ULL << 62;
    return nan;
}

// The NaN operand that the x87 passes on, quieted: the one with the larger significand (so of
// a quiet and a signalling one the quiet one).
Bits propagate_nan(Bits a, Bits b) {
    if (!a.is_nan()) {
        return quiet(b);
    }
    if (!b.is_nan()) {
        return quiet(a);
    }
    if (a.significand != b.significand) {
        return quiet(a.significand > b.significand ? a : b);
    }
    return quiet(a.negative() ? b : a);
}

using wide::Wide;

// Shifts right by n, folding every bit shifted out into the lowest bit (it only tells the
// rounding that the value was not exact).
void shift_right_sticky(Wide& x, unsigned n) {
    if (n == 0) {
        return;
    }
    if (n < 64) {
        const bool lost = (x.low << (64 - n)) != 0;
        x.low = (x.low >> n) | (x.high << (64 - n)) | (lost ? 1 : 0);
        x.high >>= n;
    } else if (n == 64) {
        x.low = x.high | (x.low != 0 ? 1 : 0);
        x.high = 0;
    } else if (n < 128) {
        const bool lost = (x.high << (128 - n)) != 0 || x.low != 0;
        x.low = (x.high >> (n - 64)) | (lost ? 1 : 0);
        x.high = 0;
    } else {
        x.low = (x.high | x.low) != 0 ? 1 : 0;
        x.high = 0;
    }
}

// Shifts left until the top bit is set; returns by how much. x is not zero.
int normalize(Wide& x) {
    if (x.high == 0) {
        x.high = x.low;
        x.low = 0;
        const int n = std::countl_zero(x.high);
        x.high <<= n;
        return 64 + n;
    }
    const int n = std::countl_zero(x.high);
    if (n != 0) {
        x.high = (x.high << n) | (x.low >> (64 - n));
        x.low <<= n;
    }
    return n;
}

// The value (x.high + x.low / 2^64) * 2^(exponent - bias - 63), x.high's top bit set, rounded
// once to nearest even into the format: an infinity above it, a subnormal or zero below.
Bits round_and_pack(bool negative, int exponent, Wide x) {
    if (exponent >= max_exponent) {
        return infinity(negative);
    }
    const bool tiny = exponent <= 0;
    if (tiny) {
        shift_right_sticky(x, static_cast<unsigned>(1 - exponent));
        exponent = 0;
    }
    const bool round = (x.low >> 63) != 0;
    const bool sticky = (x.low << 1) != 0;
    if (round && (sticky || (x.high & 1) != 0)) {
        ++x.high;
        if (x.high == 0) {
            x.high = top_bit;
            ++exponent;
            if (exponent >= max_exponent) {
                return infinity(negative);
            }
        }
    }
    if (tiny && (x.high & top_bit) != 0) {
        exponent = 1; // rounded up to the smallest normal value
    }
    return Bits::make(negative, static_cast<unsigned>(exponent), x.high);
}

// A finite non-zero value as significand * 2^(exponent - bias - 63) with the significand's
// top bit set; the exponent of a subnormal goes below 1.
struct Normal {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Normal normal_of(Bits b) {
    int exponent = static_cast<int>(b.exponent());
    std::uint64_t significand = b.significand;
    if (exponent == 0) {
        const int n = std::countl_zero(significand);
        significand <<= n;
        exponent = 1 - n;
    }
    return {b.negative(), exponent, significand};
}

// Magnitude order of two finite values (exponent first, then significand).
bool magnitude_below(Bits a, Bits b) {
    if (a.exponent() != b.exponent()) {
        return a.exponent() < b.exponent();
    }
    return a.significand < b.significand;
}

Bits add_signed(Bits a, Bits b, bool b_negative) {
    const bool a_negative = a.negative();
    if (a.exponent() == Bits::max_exponent || b.exponent() == Bits::max_exponent) {
        if (a.is_nan() || b.is_nan()) {
            return propagate_nan(a, b);
        }
        if (a.is_inf() && b.is_inf()) {
            return a_negative == b_negative ? a : default_nan;
        }
        return a.is_inf() ? a : infinity(b_negative);
    }
    if (b.is_zero()) {
        return a.is_zero() ? zero(a_negative && b_negative) : a;
    }
    if (a.is_zero()) {
        return Bits::make(b_negative, b.exponent(), b.significand);
    }

    // Subnormals keep exponent 1 and their significand as it is: alignment needs no more.
    bool negative = a_negative;
    if (magnitude_below(a, b)) {
        std::swap(a, b);
        negative = b_negative;
    }
    const int exponent_a = a.exponent() == 0 ? 1 : static_cast<int>(a.exponent());
    const int exponent_b = b.exponent() == 0 ? 1 : static_cast<int>(b.exponent());
    Wide small{b.significand, 0};
    shift_right_sticky(small, static_cast<unsigned>(exponent_a - exponent_b));
    int exponent = exponent_a;
    Wide sum{};
    if (a_negative == b_negative) {
        sum.low = small.low;
        sum.high = a.significand + small.high;
        if (sum.high < a.significand) { // carried out of the top bit
            sum.low = (sum.low >> 1) | (sum.high << 63) | (sum.low & 1);
            sum.high = (sum.high >> 1) | top_bit;
            ++exponent;
        }
    } else {
        sum.low = 0 - small.low;
        sum.high = a.significand - small.high - (small.low != 0 ? 1 : 0);
        if (sum.high == 0 && sum.low == 0) {
            return zero(false);
        }
    }
    if ((sum.high & top_bit) == 0) {
        exponent -= normalize(sum);
    }
    return round_and_pack(negative, exponent, sum);
}

} // namespace

Bits add(Bits a, Bits b) noexcept {
    return add_signed(a, b, b.negative());
}

Bits subtract(Bits a, Bits b) noexcept {
    return add_signed(a, b, !b.negative());
}

Bits multiply(Bits a, Bits b) noexcept {
    const bool negative = a.negative() != b.negative();
    if (a.exponent() == Bits::max_exponent || b.exponent() == Bits::max_exponent) {
        if (a.is_nan() || b.is_nan()) {
            return propagate_nan(a, b);
        }
        return a.is_zero() || b.is_zero() ? default_nan : infinity(negative);
    }
    if (a.is_zero() || b.is_zero()) {
        return zero(negative);
    }
    const Normal x = normal_of(a);
    const Normal y = normal_of(b);
    Wide product = wide::multiply(x.significand, y.significand);
    int exponent = x.exponent + y.exponent - bias + 1;
    if ((product.high & top_bit) == 0) {
        product.high = (product.high << 1) | (product.low >> 63);
        product.low <<= 1;
        --exponent;
    }
    return round_and_pack(negative, exponent, product);
}

Bits divide(Bits a, Bits b) noexcept {
    const bool negative = a.negative() != b.negative();
    if (a.exponent() == Bits::max_exponent || b.exponent() == Bits::max_exponent) {
        if (a.is_nan() || b.is_nan()) {
            return propagate_nan(a, b);
        }
        if (a.is_inf()) {
            return b.is_inf() ? default_nan : infinity(negative);
        }
        return zero(negative);
    }
    if (b.is_zero()) {
        return a.is_zero() ? default_nan : infinity(negative);
    }
    if (a.is_zero()) {
        return zero(negative);
    }
    const Normal x = normal_of(a);
    const Normal y = normal_of(b);
    std::uint64_t remainder = 0;
    Wide quotient{};
    int exponent = x.exponent - y.exponent + bias;
    if (x.significand >= y.significand) {
        // The quotient is 1.q: its first bit is known, 64 more come from the division.
        const std::uint64_t q =
            wide::divide(x.significand - y.significand, 0, y.significand, remainder);
        quotient.high = top_bit | (q >> 1);
        quotient.low = (q << 63) | (remainder != 0 ? 1 : 0);
    } else {
        // 0.1q: 64 bits from the division, the rounding bit from the remainder doubled.
        quotient.high = wide::divide(x.significand, 0, y.significand, remainder);
        const bool half = remainder >= y.significand - remainder;
        const std::uint64_t rest = half ? remainder - (y.significand - remainder) : 2 * remainder;
        quotient.low = (half ? top_bit : 0) | (rest != 0 ? 1 : 0);
        --exponent;
    }
    return round_and_pack(negative, exponent, quotient);
}

double to_double(Bits value) noexcept {
    const std::uint64_t sign = value.negative() ? 1ULL << 63 : 0;
    std::uint64_t d = 0;
    if (value.exponent() == Bits::max_exponent) {
        d = sign | (0x7FFULL << 52);
        if (value.is_nan()) {
            d |= (1ULL << 51) | ((value.significand << 1) >> 12);
        }
    } else if (value.is_zero()) {
        d = sign;
    } else {
        const Normal n = normal_of(value);
        const int exponent = n.exponent - bias + 1023; // of the double, biased
        if (exponent >= 0x7FF) {
            d = sign | (0x7FFULL << 52);
        } else {
            // 53 bits for a normal double, fewer below its range.
            Wide x{n.significand, 0};
            shift_right_sticky(x, static_cast<unsigned>(exponent >= 1 ? 11 : 12 - exponent));
            // The bits shifted out are in x.low: its top bit is the rounding bit.
            std::uint64_t kept = x.high;
            const bool half = (x.low >> 63) != 0;
            const bool rest = (x.low << 1) != 0;
            if (half && (rest || (kept & 1) != 0)) {
                ++kept;
            }
            // A carry into the exponent field (or from a subnormal to the smallest normal, or
            // from the largest double to infinity) is what adding the significand gives.
            d = exponent >= 1 ? sign | ((static_cast<std::uint64_t>(exponent - 1) << 52) + kept)
                              : sign | kept;
        }
    }
    double result = 0;
    std::memcpy(&result, &d, sizeof result);
    return result;
}

Bits from_binary128(std::uint64_t low, std::uint64_t high) noexcept {
    const bool negative = (high >> 63) != 0;
    const auto exponent = static_cast<int>((high >> 48) & 0x7FFF);
    const std::uint64_t fraction_high = high & ((1ULL << 48) - 1);
    if (exponent == 0x7FFF) {
        if (fraction_high == 0 && low == 0) {
            return infinity(negative);
        }
        return quiet(Bits::make(negative, Bits::max_exponent,
                                top_bit | (fraction_high << 15) | (low >> 49)));
    }
    if (exponent == 0) {
        if (fraction_high == 0 && low == 0) {
            return zero(negative);
        }
        Wide x{fraction_high, low};
        const int n = normalize(x);
        return round_and_pack(negative, 16 - n, x);
    }
    return round_and_pack(negative, exponent,
                          Wide{top_bit | (fraction_high << 15) | (low >> 49), low << 15});
}

int compare(Bits a, Bits b) noexcept {
    if (a.is_nan() || b.is_nan()) {
        return 2;
    }
    if (a.is_zero() && b.is_zero()) {
        return 0;
    }
    if (a.negative() != b.negative()) {
        return a.negative() ? -1 : 1;
    }
    if (a == b) {
        return 0;
    }
    const bool below = magnitude_below(a, b);
    return below != a.negative() ? -1 : 1;
}

} // namespace rtl::soft
