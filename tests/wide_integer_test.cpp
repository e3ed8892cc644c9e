// The portable 128-bit product and quotient (what a compiler without a 128-bit integer
// computes with) against the compiler's own, on the edges and on seeded random operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "rtl/wide_integer.h"

#if defined(__SIZEOF_INT128__)
namespace {

using rtl::wide::Wide;

// Both words of the product must match; a mismatch prints the operands in hex, without a 0x
// prefix.
void expect_same_product(std::uint64_t a, std::uint64_t b) {
    const Wide want = rtl::wide::multiply(a, b);
    const Wide got = rtl::wide::multiply_portable(a, b);
    EXPECT_TRUE(got.high == want.high && got.low == want.low) << std::hex << a << " * " << b;
}

// The divisor must be nonzero and high must be below it, so that the quotient fits in 64 bits:
// with high equal to divisor it would already be at least 2^64.
void expect_same_quotient(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
    std::uint64_t want_remainder = 0, got_remainder = 0;
    const std::uint64_t want = rtl::wide::divide(high, low, divisor, want_remainder);
    const std::uint64_t got = rtl::wide::divide_portable(high, low, divisor, got_remainder);
    EXPECT_TRUE(got == want && got_remainder == want_remainder)
        << std::hex << high << ":" << low << " / " << divisor;
}

// Values around the 32-bit half and the top bit, where partial products are large: 0xFFFFFFFF
// squared, for example, is 0xFFFFFFFE00000001.
constexpr std::uint64_t edges[] = {0,
                                   1,
                                   2,
                                   0xFFFF'FFFFu,
                                   1ULL << 32,
                                   (1ULL << 32) + 1,
                                   1ULL << 63,
                                   (1ULL << 63) + 1,
                                   0x8000'0000'FFFF'FFFFULL,
                                   0xFFFF'FFFF'0000'0000ULL,
                                   ~0ULL - 1,
                                   ~0ULL};

TEST(WideInteger, PortableProductIsTheCompilers) {
    for (const std::uint64_t a : edges) {
        for (const std::uint64_t b : edges) {
            expect_same_product(a, b);
        }
    }
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 1'000'000; ++i) {
        // Shifting by 0 to 63 spreads the operands over the bit lengths; unshifted draws would
        // nearly all be close to full width.
        expect_same_product(random() >> (random() % 64), random() >> (random() % 64));
    }
}

// The software type divides by normalised significands; the portable code takes any divisor.
TEST(WideInteger, PortableQuotientIsTheCompilers) {
    for (const std::uint64_t divisor : edges) {
        if (divisor == 0) {
            continue;
        }
        // The smallest, a middle and the largest high word this divisor allows; for divisor 1 all
        // three are 0.
        for (const std::uint64_t high : {std::uint64_t{0}, divisor / 2, divisor - 1}) {
            for (const std::uint64_t low : edges) {
                expect_same_quotient(high, low, divisor);
            }
        }
    }
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 1'000'000; ++i) {
        std::uint64_t divisor = random() >> (random() % 64);
        if (i % 2 == 0) {
            divisor |= 1ULL << 63;
        }
        // On odd rounds the shift can leave 0.
        if (divisor == 0) {
            continue;
        }
        // Every fifth round takes high within 3 of divisor - 1, the top of its range. The inner %
        // divisor prevents wrap-around for divisors below 4: with divisor 2 and a draw of 3, 3 % 2
        // is 1 and high is 0.
        const std::uint64_t high =
            i % 5 == 0 ? divisor - 1 - (random() % 4 % divisor) : random() % divisor;
        expect_same_quotient(high, random(), divisor);
    }
}

} // namespace
#endif
