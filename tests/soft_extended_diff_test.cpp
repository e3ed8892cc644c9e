// The software extended type against the x87, bit for bit, on seeded operand pairs: random
// bit patterns, sparse significands (exact results and ties), subnormals, the exponent
// extremes, infinities and NaNs, pairs aimed at the overflow and underflow edges, and near
// cancellation.
// QUANTORA_DIFF_SEED sets the seed, QUANTORA_DIFF_PAIRS the pairs per operation.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtl/extended_bits.h"
#include "rtl/soft_extended.h"
#include "rtl/x87.h"

namespace {

using rtl::ExtendedBits;
namespace soft = rtl::soft;

constexpr std::uint64_t top = ExtendedBits::integer_bit;
constexpr int shown = 10;

// Base 0 lets the variable be given in decimal or, with 0x in front, in hexadecimal. The fallback
// applies only when the variable is not set.
std::uint64_t setting(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtoull(text, nullptr, 0) : fallback;
}

std::uint64_t seed() {
    return setting("QUANTORA_DIFF_SEED", 20261222);
}
std::uint64_t pairs() {
    return setting("QUANTORA_DIFF_PAIRS", 100'000'000);
}

// splitmix64: fast, and the same sequence with every standard library.
class Random {
  public:
    // The salt gives each test its own sequence from the one seed, so a test draws the same
    // operands whether it runs alone or with the others.
    explicit Random(std::uint64_t salt) : state_(seed() ^ (salt * 0x9E3779B97F4A7C15ULL)) {}
    std::uint64_t bits() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Scales the upper 32 bits to 0..n-1 without a division: for n = 4 an upper half of 0xC0000000
    // gives 3. Both factors are below 2^32, so the product fits in 64 bits.
    unsigned below(unsigned n) { return static_cast<unsigned>(((bits() >> 32) * n) >> 32); }

  private:
    std::uint64_t state_;
};

// Random significands ignore the integer bit, which the x87 format stores explicitly, so every
// pattern goes through canonical() before it serves as an operand.
ExtendedBits make(bool negative, unsigned exponent, std::uint64_t significand) {
    return ExtendedBits::make(negative, exponent, significand).canonical();
}

// Keeps aimed exponents within 0..0x7FFE. The next value up, 0x7FFF, is kept for infinities and
// NaNs; anything below the range becomes 0, the exponent of the subnormals.
unsigned clamp_exponent(long long e) {
    return static_cast<unsigned>(e < 0 ? 0 : e > 0x7FFE ? 0x7FFE : e);
}

// A significand with a few bits set: products, sums and quotients of such values are often
// exact or exactly halfway between two neighbours.
std::uint64_t sparse(Random& r) {
    std::uint64_t s = top;
    // One to four draws, but a draw may hit a bit that is already set, so the result can have
    // fewer extra bits, or just the integer bit.
    const unsigned count = 1 + r.below(4);
    for (unsigned i = 0; i < count; ++i) {
        s |= 1ULL << r.below(64);
    }
    if (r.below(4) == 0) {
        s |= (1ULL << r.below(64)) - 1; // a run of ones: carries all the way up
    }
    return s;
}

// Picks one of eight classes with equal chance, the first two being the same. Zeros and the
// infinities with NaNs get one in 64 each, enough to meet them often without crowding out the
// arithmetic on finite values.
ExtendedBits operand(Random& r) {
    const bool negative = (r.bits() & 1) != 0;
    switch (r.below(8)) {
    case 0:
    case 1: // any finite pattern
        return make(negative, r.below(ExtendedBits::max_exponent), r.bits());
    case 2: // around one
        return make(negative, ExtendedBits::bias - 70 + r.below(140), r.bits());
    case 3:
        return make(negative, ExtendedBits::bias - 70 + r.below(140), sparse(r));
    case 4: // subnormals
        // The shift varies the leading zeros, so subnormals of every length turn up, down to a
        // single bit or none.
        return make(negative, 0, r.bits() >> r.below(64));
    case 5: // the top and the bottom of the range
        return make(negative, r.below(2) == 0 ? 0x7FFE - r.below(70) : 1 + r.below(70),
                    r.below(2) == 0 ? r.bits() : sparse(r));
    case 6:
        switch (r.below(8)) {
        case 0:
            return make(negative, 0, 0);
        case 1: { // infinities, quiet and signalling NaNs
            // Bit 62 tells a quiet NaN from a signalling one. The random bits may set it as well,
            // so a zero here does not ensure a signalling NaN. A significand of 0, drawn one time
            // in four, makes an infinity.
            const std::uint64_t quiet = r.below(2) == 0 ? 1ULL << 62 : 0;
            return make(negative, ExtendedBits::max_exponent,
                        r.below(4) == 0 ? 0 : quiet | r.bits() >> r.below(64));
        }
        default:
            return make(negative, r.below(ExtendedBits::max_exponent), sparse(r));
        }
    default: // significands next to a power of two
        // The first form lies just below the next power of two, with up to seven low bits clear;
        // the second is a power of two or up to three units above it.
        return make(negative, r.below(ExtendedBits::max_exponent),
                    r.below(2) == 0 ? ~0ULL << r.below(8) : top + r.below(4));
    }
}

enum class Operation { add, subtract, multiply, divide };

// A pair aimed at what the operation does at its edges, or two independent operands.
void draw(Random& r, Operation op, ExtendedBits& a, ExtendedBits& b) {
    a = operand(r);
    b = operand(r);
    const unsigned kind = r.below(4);
    // One pair in four stays independent. So does each pair whose first operand is zero,
    // subnormal, infinite or a NaN, since the exponent sums below need a normal a.
    if (kind == 0 || a.exponent() == 0 || a.exponent() == ExtendedBits::max_exponent) {
        return;
    }
    const long long ea = a.exponent();
    switch (op) {
    case Operation::add:
    case Operation::subtract: {
        // b near a: cancellation, and sums that fall just on or beside a tie.
        const long long eb = ea - static_cast<long long>(r.below(kind == 1 ? 3 : 70));
        std::uint64_t s = a.significand;
        // Kind 1 keeps the leading bits of a: a shift of 60 changes at most the four lowest, so at
        // equal exponents a subtraction cancels the upper 60. The other kinds take a fresh
        // significand up to 69 exponents lower, beyond the 64 bits of precision.
        if (kind == 1) {
            s ^= r.bits() >> r.below(64);
        } else {
            s = r.below(2) == 0 ? sparse(r) : r.bits();
        }
        // The sign is drawn anew, so add meets cancellation and subtract meets true sums as well.
        b = make((r.bits() & 1) != 0, clamp_exponent(eb), s);
        return;
    }
    case Operation::multiply: {
        // Products at the overflow edge, at the normal edge and through the subnormals.
        const long long targets[] = {0x7FFE + ExtendedBits::bias, ExtendedBits::bias,
                                     ExtendedBits::bias - 64};
        // The biased exponent of a product is about ea + eb - bias, so the targets put it near
        // 0x7FFE, 0 or -64, moved by up to two either way. With ea = bias + 10 the first target
        // gives eb = 0x7FFE - 10.
        const long long eb = targets[r.below(3)] - ea + static_cast<long long>(r.below(5)) - 2;
        b = make(b.negative(), clamp_exponent(eb), b.significand);
        return;
    }
    case Operation::divide: {
        const long long targets[] = {0x7FFE - ExtendedBits::bias, -ExtendedBits::bias,
                                     -ExtendedBits::bias - 64};
        // A quotient has a biased exponent of about ea - eb + bias, so eb is ea less the target,
        // and the results land near the same three places as the products.
        const long long eb = ea - targets[r.below(3)] + static_cast<long long>(r.below(5)) - 2;
        b = make(b.negative(), clamp_exponent(eb), b.significand);
        return;
    }
    }
}

std::string hex(ExtendedBits b) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(b.sign_exponent),
                  static_cast<unsigned long long>(b.significand));
    return text;
}

// Counts every difference but keeps the text of the first ten only, so that a fault that hits
// millions of pairs still gives a readable report.
class Differences {
  public:
    explicit Differences(const char* what) : what_(what) {}
    void add(const std::string& line) {
        if (count_ < shown) {
            listing_ += "  " + line + "\n";
        }
        ++count_;
    }
    void report(std::uint64_t cases) const {
        // Printed on success too, with the seed, so that a run can be repeated with the same
        // operands.
        std::printf("%s: %llu cases (seed %llu), %llu differ\n", what_,
                    static_cast<unsigned long long>(cases), static_cast<unsigned long long>(seed()),
                    static_cast<unsigned long long>(count_));
        EXPECT_EQ(count_, 0u) << what_ << ", the first:\n" << listing_;
    }

  private:
    const char* what_;
    std::uint64_t count_ = 0;
    std::string listing_;
};

void compare_operation(Operation op, const char* name, std::uint64_t salt) {
    // The control word sets the precision and rounding of the x87. In another state the reference
    // itself would round differently, so the assertion leaves before a pair is drawn.
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    ASSERT_EQ(word, rtl::computing_control_word) << "the x87 reference runs in another state";
    Random r(salt);
    Differences differences(name);
    const std::uint64_t n = pairs();
    for (std::uint64_t i = 0; i < n; ++i) {
        ExtendedBits a, b;
        draw(r, op, a, b);
        const long double x = rtl::to_x87(a);
        const long double y = rtl::to_x87(b);
        ExtendedBits expected, got;
        switch (op) {
        case Operation::add:
            expected = rtl::bits_of_x87(x + y);
            got = soft::add(a, b);
            break;
        case Operation::subtract:
            expected = rtl::bits_of_x87(x - y);
            got = soft::subtract(a, b);
            break;
        case Operation::multiply:
            expected = rtl::bits_of_x87(x * y);
            got = soft::multiply(a, b);
            break;
        case Operation::divide:
            expected = rtl::bits_of_x87(x / y);
            got = soft::divide(a, b);
            break;
        }
        // Comparing bits tells -0 from 0 and lets equal NaNs match, which a floating-point
        // comparison would not do.
        if (got != expected) {
            differences.add(hex(a) + " " + name + " " + hex(b) + ": x87 " + hex(expected) +
                            ", software " + hex(got));
        }
    }
    differences.report(n);
}

TEST(SoftExtendedAgainstX87, Add) {
    compare_operation(Operation::add, "add", 1);
}
TEST(SoftExtendedAgainstX87, Subtract) {
    compare_operation(Operation::subtract, "subtract", 2);
}
TEST(SoftExtendedAgainstX87, Multiply) {
    compare_operation(Operation::multiply, "multiply", 3);
}
TEST(SoftExtendedAgainstX87, Divide) {
    compare_operation(Operation::divide, "divide", 4);
}

// Comparisons, and the conversions to and from double and the integers.
TEST(SoftExtendedAgainstX87, ComparisonsAndConversions) {
    Random r(5);
    Differences differences("comparisons and conversions");
    const std::uint64_t n = pairs();
    for (std::uint64_t i = 0; i < n; ++i) {
        ExtendedBits a, b;
        // Pairs drawn for addition are often close together, which suits the comparison: many
        // differ only in their low bits.
        draw(r, Operation::add, a, b);
        // Independent draws are rarely equal, so one pair in eight is made equal to exercise that
        // result.
        if (r.below(8) == 0) {
            b = a;
        }
        const long double x = rtl::to_x87(a);
        const long double y = rtl::to_x87(b);
        // With a NaN all three tests are false, which leaves 2 for unordered, even when b is a
        // copy of a.
        const int expected_order = x < y ? -1 : x == y ? 0 : x > y ? 1 : 2;
        if (soft::compare(a, b) != expected_order) {
            differences.add("compare " + hex(a) + " " + hex(b));
        }
        const double d = static_cast<double>(x);
        const double got_d = soft::to_double(a);
        if (std::bit_cast<std::uint64_t>(d) != std::bit_cast<std::uint64_t>(got_d)) {
            differences.add("to double " + hex(a));
        }
        const double from = std::bit_cast<double>(r.bits());
        // False for a NaN only, so random NaN patterns are left out of the widening check.
        if (from == from &&
            rtl::bits_of_x87(static_cast<long double>(from)) != soft::from_double(from)) {
            differences.add("from double " + std::to_string(std::bit_cast<std::uint64_t>(from)));
        }
        // The shift spreads the integers over all magnitudes. The same bits are also read as
        // signed, and only a shift of 0 can leave the top bit set and make that value negative.
        const std::uint64_t u = r.bits() >> r.below(64);
        if (rtl::bits_of_x87(static_cast<long double>(u)) != soft::from_uint64(u) ||
            rtl::bits_of_x87(static_cast<long double>(static_cast<std::int64_t>(u))) !=
                soft::from_int64(static_cast<std::int64_t>(u))) {
            differences.add("from integer " + std::to_string(u));
        }
    }
    differences.report(n);
}

} // namespace
