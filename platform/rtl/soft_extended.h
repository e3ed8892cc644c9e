// Extended arithmetic in portable C++, bit for bit what the x87 computes at 64-bit precision
// with round to nearest even and every exception masked: results beyond the range become
// infinities, tiny results subnormals or zeros, 0/0 and inf-inf the x87's default NaN.
// Operands are canonical (normal with the integer bit, subnormal or zero without it,
// infinities, NaNs); a NaN operand gives a quiet NaN. None throws, none allocates.
#pragma once

#include <bit>
#include <cstdint>

#include "rtl/extended_bits.h"

namespace rtl::soft {

ExtendedBits add(ExtendedBits a, ExtendedBits b) noexcept;
ExtendedBits subtract(ExtendedBits a, ExtendedBits b) noexcept;
ExtendedBits multiply(ExtendedBits a, ExtendedBits b) noexcept;
ExtendedBits divide(ExtendedBits a, ExtendedBits b) noexcept;

// Exact.
constexpr ExtendedBits from_uint64(std::uint64_t value) noexcept;
constexpr ExtendedBits from_int64(std::int64_t value) noexcept;
constexpr ExtendedBits from_double(double value) noexcept;

// Nearest double, ties to even; beyond the double range an infinity, below it a subnormal or
// a zero.
double to_double(ExtendedBits value) noexcept;

// The value of an IEEE binary128 pattern (significand bits 0 to 111 in low and high, then the
// exponent and the sign), rounded to nearest even: long double where it is that format.
ExtendedBits from_binary128(std::uint64_t low, std::uint64_t high) noexcept;

// -1, 0 or 1 as a is below, equal to or above b; 2 when either is a NaN. Zeros are equal.
int compare(ExtendedBits a, ExtendedBits b) noexcept;

constexpr ExtendedBits from_uint64(std::uint64_t value) noexcept {
    if (value == 0) {
        return {};
    }
    const int n = std::countl_zero(value);
    return ExtendedBits::make(false, static_cast<unsigned>(ExtendedBits::bias + 63 - n),
                              value << n);
}

constexpr ExtendedBits from_int64(std::int64_t value) noexcept {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const ExtendedBits b = from_uint64(magnitude);
    return negative ? b.negated() : b;
}

constexpr ExtendedBits from_double(double value) noexcept {
    const auto d = std::bit_cast<std::uint64_t>(value);
    const bool negative = (d >> 63) != 0;
    const auto exponent = static_cast<int>((d >> 52) & 0x7FF);
    const std::uint64_t fraction = d & ((1ULL << 52) - 1);
    constexpr auto max = ExtendedBits::max_exponent;
    constexpr std::uint64_t top = ExtendedBits::integer_bit;
    if (exponent == 0x7FF) {
        // A NaN comes out quiet, as the x87 loads it.
        return ExtendedBits::make(negative, max,
                                  fraction == 0 ? top : top | (1ULL << 62) | (fraction << 11));
    }
    if (exponent == 0) {
        if (fraction == 0) {
            return ExtendedBits::make(negative, 0, 0);
        }
        const int n = std::countl_zero(fraction);
        return ExtendedBits::make(negative, static_cast<unsigned>(ExtendedBits::bias - 1011 - n),
                                  fraction << n);
    }
    return ExtendedBits::make(negative, static_cast<unsigned>(exponent + ExtendedBits::bias - 1023),
                              top | (fraction << 11));
}

} // namespace rtl::soft
