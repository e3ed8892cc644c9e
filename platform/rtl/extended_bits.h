// The 80-bit extended format, field by field: the one place that knows its layout. A value is
// a sign, a 15-bit biased exponent and a 64-bit significand whose top bit is the explicit
// integer bit. Biased exponent 0 holds zeros and subnormals (integer bit clear, scaled as
// exponent 1); 0x7FFF holds infinities (significand 2^63) and NaNs.
#pragma once

#include <cstdint>

namespace rtl {

struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;

    static constexpr int bias = 16383;
    static constexpr unsigned max_exponent = 0x7FFF; // infinities and NaNs
    static constexpr std::uint64_t integer_bit = 1ULL << 63;

    constexpr bool negative() const { return (sign_exponent & 0x8000u) != 0; }
    constexpr unsigned exponent() const { return sign_exponent & 0x7FFFu; }
    constexpr bool is_inf() const {
        return exponent() == max_exponent && significand == integer_bit;
    }
    constexpr bool is_nan() const { return exponent() == max_exponent && !is_inf(); }
    constexpr bool is_zero() const { return exponent() == 0 && significand == 0; }

    static constexpr ExtendedBits make(bool negative, unsigned exponent,
                                       std::uint64_t significand) {
        return {significand, static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | exponent)};
    }

    constexpr bool operator==(const ExtendedBits&) const = default;
};

// The x87 stores the significand in bytes 0 to 7 and sign and exponent in bytes 8 and 9
// (little-endian), then padding up to the size of long double.
struct X87Image {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::uint16_t padding[3];
};

constexpr X87Image x87_image(ExtendedBits bits) {
    return {bits.significand, bits.sign_exponent, {0, 0, 0}};
}
constexpr ExtendedBits bits_of_image(const X87Image& image) {
    return {image.significand, image.sign_exponent};
}

} // namespace rtl
