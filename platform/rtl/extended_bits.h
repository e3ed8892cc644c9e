// The 80-bit extended format, field by field: the one place that knows its layout. A value is
// a sign, a 15-bit biased exponent and a 64-bit significand whose top bit is the explicit
// integer bit. Biased exponent 0 holds zeros and subnormals (integer bit clear, scaled as
// exponent 1); 0x7FFF holds infinities (significand 2^63) and NaNs. Plain data: no arithmetic,
// so the MPFR model of the tests may use it too.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define QUANTORA_LONG_DOUBLE_IS_X87 1
#else
#define QUANTORA_LONG_DOUBLE_IS_X87 0
#endif

namespace rtl {

struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;

    static constexpr int bias = 16383;
    static constexpr unsigned max_exponent = 0x7FFF; // infinities and NaNs
    static constexpr std::uint64_t integer_bit = 1ULL << 63;
    static constexpr std::uint16_t sign_bit = 0x8000;

    constexpr bool negative() const { return (sign_exponent & sign_bit) != 0; }
    constexpr unsigned exponent() const { return sign_exponent & max_exponent; }
    constexpr bool is_inf() const {
        return exponent() == max_exponent && significand == integer_bit;
    }
    constexpr bool is_nan() const { return exponent() == max_exponent && !is_inf(); }
    constexpr bool is_zero() const { return exponent() == 0 && significand == 0; }

    static constexpr ExtendedBits make(bool negative, unsigned exponent,
                                       std::uint64_t significand) {
        return {significand, static_cast<std::uint16_t>((negative ? sign_bit : 0u) | exponent)};
    }

    // The same value with the other sign.
    constexpr ExtendedBits negated() const {
        return {significand, static_cast<std::uint16_t>(sign_exponent ^ sign_bit)};
    }

    // The pattern in the form that arithmetic produces: the integer bit set above exponent 0,
    // clear at exponent 0 (so an infinity where the significand is all zeros at 0x7FFF).
    constexpr ExtendedBits canonical() const {
        return {exponent() == 0 ? significand & ~integer_bit : significand | integer_bit,
                sign_exponent};
    }

    // Ten bytes in the order in which the x87 stores them: the significand little-endian,
    // then the sign and exponent.
    static constexpr ExtendedBits from_bytes(const unsigned char* bytes) {
        ExtendedBits b;
        for (int i = 7; i >= 0; --i) {
            b.significand = (b.significand << 8) | bytes[i];
        }
        b.sign_exponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
        return b;
    }

    constexpr bool operator==(const ExtendedBits&) const = default;
};

// The x87's image of a value in memory: the ten bytes, then padding up to the size of
// long double.
struct X87Image {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::uint16_t padding[3];
};

constexpr X87Image x87_image(ExtendedBits bits) {
    return {bits.significand, bits.sign_exponent, {0, 0, 0}};
}

#if QUANTORA_LONG_DOUBLE_IS_X87
// Where long double is the x87 format, its value and the bits are the same thing.
constexpr long double to_x87(ExtendedBits bits) {
    return std::bit_cast<long double>(x87_image(bits));
}
inline ExtendedBits bits_of_x87(const long double& value) {
    return ExtendedBits::from_bytes(reinterpret_cast<const unsigned char*>(&value));
}
#endif

} // namespace rtl
