// Unsigned 128-bit products and quotients from 64-bit halves, for the software extended type:
// the compiler's 128-bit integer where it has one, else portable code with 32-bit digits.
// Both are here on every compiler so that the tests can hold one against the other.
#pragma once

#include <bit>
#include <cstdint>

namespace rtl::wide {

// An unsigned 128-bit number as two halves.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

constexpr Wide multiply_portable(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t a0 = a & 0xFFFF'FFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFF'FFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFF'FFFFu) + (p10 & 0xFFFF'FFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
            (middle << 32) | (p00 & 0xFFFF'FFFFu)};
}

// (high * 2^64 + low) / divisor and its remainder, for high < divisor (so that the quotient
// fits in 64 bits): long division by a normalised divisor in two 32-bit quotient digits, each
// estimated from the divisor's top digit and corrected at most twice.
constexpr std::uint64_t divide_portable(std::uint64_t high, std::uint64_t low,
                                        std::uint64_t divisor, std::uint64_t& remainder) noexcept {
    constexpr std::uint64_t base = 1ULL << 32;
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t divisor_high = divisor >> 32, divisor_low = divisor & 0xFFFF'FFFFu;
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    low <<= shift;
    const std::uint64_t low_high = low >> 32, low_low = low & 0xFFFF'FFFFu;

    std::uint64_t q1 = top / divisor_high;
    std::uint64_t rest = top - q1 * divisor_high;
    while (q1 >= base || q1 * divisor_low > ((rest << 32) | low_high)) {
        --q1;
        rest += divisor_high;
        if (rest >= base) {
            break;
        }
    }
    const std::uint64_t middle = (top << 32) + low_high - q1 * divisor; // modulo 2^64: exact

    std::uint64_t q0 = middle / divisor_high;
    rest = middle - q0 * divisor_high;
    while (q0 >= base || q0 * divisor_low > ((rest << 32) | low_low)) {
        --q0;
        rest += divisor_high;
        if (rest >= base) {
            break;
        }
    }
    remainder = ((middle << 32) + low_low - q0 * divisor) >> shift;
    return (q1 << 32) + q0;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 uint128;

constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept {
    const uint128 product = static_cast<uint128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                               std::uint64_t& remainder) noexcept {
    const uint128 dividend = (static_cast<uint128>(high) << 64) | low;
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    remainder = static_cast<std::uint64_t>(dividend - static_cast<uint128>(quotient) * divisor);
    return quotient;
}
#else
constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept {
    return multiply_portable(a, b);
}

constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                               std::uint64_t& remainder) noexcept {
    return divide_portable(high, low, divisor, remainder);
}
#endif

} // namespace rtl::wide
