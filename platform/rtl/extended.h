// The 80-bit extended type that every computation of the calculator uses, with one of two
// representations chosen at compile time and bit for bit the same: the x87's long double, or
// the software type of soft_extended.h where long double is not the x87 format or where
// QUANTORA_SOFT_EXTENDED is defined. Its operators round to nearest even and do not check:
// overflow gives an infinity (the checked operations are in arithmetic.h). On the x87 they
// compute in the control word in force; the run time's entries set it (x87.h).
#pragma once

#include <bit>
#include <cfloat>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "rtl/extended_bits.h"
#include "rtl/soft_extended.h"

#if !defined(QUANTORA_SOFT_EXTENDED) && QUANTORA_LONG_DOUBLE_IS_X87
#define QUANTORA_EXTENDED_X87 1
#else
#define QUANTORA_EXTENDED_X87 0
#endif

namespace rtl {

inline constexpr bool extended_is_x87 = QUANTORA_EXTENDED_X87 != 0;

class Extended {
  public:
    constexpr Extended() noexcept = default; // +0

    // Exact for every integer of up to 64 bits, and for every double.
    template <std::integral Integer> constexpr Extended(Integer value) noexcept;
    constexpr Extended(double value) noexcept;
    // Exact where long double is the x87 format (or double), else rounded to nearest even.
    Extended(long double value) noexcept;

    static constexpr Extended from_bits(ExtendedBits bits) noexcept {
        Extended e;
#if QUANTORA_EXTENDED_X87
        e.value_ = to_x87(bits);
#else
        e.value_ = bits;
#endif
        return e;
    }

    ExtendedBits bits() const noexcept {
#if QUANTORA_EXTENDED_X87
        return bits_of_x87(value_);
#else
        return value_;
#endif
    }

#if QUANTORA_EXTENDED_X87
    long double& native() noexcept {
        return value_;
    }
    long double native() const noexcept {
        return value_;
    }
#endif

    friend Extended operator-(Extended a) noexcept {
#if QUANTORA_EXTENDED_X87
        a.value_ = -a.value_;
#else
        a.value_ = a.value_.negated();
#endif
        return a;
    }

#if QUANTORA_EXTENDED_X87
#define QUANTORA_EXTENDED_OPERATOR(op, soft_name)                                                  \
    friend Extended operator op(Extended a, Extended b) noexcept {                                 \
        a.value_ = a.value_ op b.value_;                                                           \
        return a;                                                                                  \
    }
#else
#define QUANTORA_EXTENDED_OPERATOR(op, soft_name)                                                  \
    friend Extended operator op(Extended a, Extended b) noexcept {                                 \
        a.value_ = soft::soft_name(a.value_, b.value_);                                            \
        return a;                                                                                  \
    }
#endif
    QUANTORA_EXTENDED_OPERATOR(+, add)
    QUANTORA_EXTENDED_OPERATOR(-, subtract)
    QUANTORA_EXTENDED_OPERATOR(*, multiply)
    QUANTORA_EXTENDED_OPERATOR(/, divide)
#undef QUANTORA_EXTENDED_OPERATOR

    Extended& operator+=(Extended b) noexcept {
        return *this = *this + b;
    }
    Extended& operator-=(Extended b) noexcept {
        return *this = *this - b;
    }
    Extended& operator*=(Extended b) noexcept {
        return *this = *this * b;
    }
    Extended& operator/=(Extended b) noexcept {
        return *this = *this / b;
    }

    // NaNs are unordered; the two zeros are equal.
    friend bool operator==(Extended a, Extended b) noexcept {
#if QUANTORA_EXTENDED_X87
        return a.value_ == b.value_;
#else
        return soft::compare(a.value_, b.value_) == 0;
#endif
    }
    friend std::partial_ordering operator<=>(Extended a, Extended b) noexcept {
#if QUANTORA_EXTENDED_X87
        return a.value_ <=> b.value_;
#else
        switch (soft::compare(a.value_, b.value_)) {
        case -1:
            return std::partial_ordering::less;
        case 0:
            return std::partial_ordering::equivalent;
        case 1:
            return std::partial_ordering::greater;
        default:
            return std::partial_ordering::unordered;
        }
#endif
    }

  private:
#if QUANTORA_EXTENDED_X87
    long double value_ = 0;
#else
    ExtendedBits value_;
#endif
};

// On the x87 a signed integer loads exactly in any state; an unsigned one of 64 bits above the
// signed range would need an addition, rounded in the caller's precision, so it is built from
// the bits.
template <std::integral Integer> constexpr Extended::Extended(Integer value) noexcept {
#if QUANTORA_EXTENDED_X87
    if constexpr (std::is_signed_v<Integer> || sizeof(Integer) < 8) {
        value_ = static_cast<long double>(value);
    } else if (value <= static_cast<Integer>(std::numeric_limits<std::int64_t>::max())) {
        value_ = static_cast<long double>(static_cast<std::int64_t>(value));
    } else {
        auto bits = static_cast<std::uint64_t>(value);
        if (!std::is_constant_evaluated()) {
            __asm__("" : "+r"(bits));
        }
        value_ = to_x87(soft::from_uint64(bits));
    }
#else
    if constexpr (std::is_signed_v<Integer>) {
        value_ = soft::from_int64(static_cast<std::int64_t>(value));
    } else {
        value_ = soft::from_uint64(static_cast<std::uint64_t>(value));
    }
#endif
}

// On the x87, built from the bits too: loading a double there faults on a subnormal when the
// caller's word unmasks the denormal exception. The empty instruction keeps the compiler from
// turning the bit work back into that load.
constexpr Extended::Extended(double value) noexcept {
#if QUANTORA_EXTENDED_X87
    auto bits = std::bit_cast<std::uint64_t>(value);
    if (!std::is_constant_evaluated()) {
        __asm__("" : "+r"(bits));
    }
    value_ = to_x87(soft::from_double(std::bit_cast<double>(bits)));
#else
    value_ = soft::from_double(value);
#endif
}

inline Extended::Extended(long double value) noexcept {
#if QUANTORA_EXTENDED_X87
    value_ = value;
#elif QUANTORA_LONG_DOUBLE_IS_X87
    value_ = bits_of_x87(value);
#elif LDBL_MANT_DIG == 113
    std::uint64_t words[2];
    static_assert(sizeof words == sizeof value);
    std::memcpy(words, &value, sizeof words);
    value_ = soft::from_binary128(words[0], words[1]);
#elif LDBL_MANT_DIG == 53
    value_ = soft::from_double(static_cast<double>(value));
#else
#error "no conversion from this long double format"
#endif
}

#if QUANTORA_EXTENDED_X87
// The x87's class of a value (C3, C2 and C0 of the status word after fxam): fxam raises
// nothing under any control word, and the value need not go through memory, where reading
// back part of an 80-bit store stalls.
inline unsigned x87_class(long double value) noexcept {
    unsigned short status = 0;
    __asm__("fxam\n\tfnstsw %0" : "=a"(status) : "t"(value));
    return status & 0x4500u;
}
#endif

// Neither executes an x87 instruction that a control word can make fault.
inline bool isinf(Extended value) noexcept {
#if QUANTORA_EXTENDED_X87
    return x87_class(value.native()) == 0x0500u;
#else
    return value.bits().is_inf();
#endif
}
inline bool isnan(Extended value) noexcept {
    return value.bits().is_nan();
}
inline bool signbit(Extended value) noexcept {
    return value.bits().negative();
}

} // namespace rtl

template <> class std::numeric_limits<rtl::Extended> {
    using Bits = rtl::ExtendedBits;
    static constexpr rtl::Extended make(bool negative, unsigned exponent,
                                        std::uint64_t significand) {
        return rtl::Extended::from_bits(Bits::make(negative, exponent, significand));
    }

  public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr int digits = 64;
    static constexpr int radix = 2;
    static constexpr int min_exponent = -16381;
    static constexpr int max_exponent = 16384;
    static constexpr float_round_style round_style = round_to_nearest;

    static constexpr rtl::Extended min() noexcept { return make(false, 1, Bits::integer_bit); }
    static constexpr rtl::Extended max() noexcept { return make(false, 0x7FFE, ~0ULL); }
    static constexpr rtl::Extended lowest() noexcept { return make(true, 0x7FFE, ~0ULL); }
    static constexpr rtl::Extended denorm_min() noexcept { return make(false, 0, 1); }
    static constexpr rtl::Extended epsilon() noexcept {
        return make(false, Bits::bias - 63, Bits::integer_bit);
    }
    static constexpr rtl::Extended infinity() noexcept {
        return make(false, Bits::max_exponent, Bits::integer_bit);
    }
    static constexpr rtl::Extended quiet_NaN() noexcept {
        return make(false, Bits::max_exponent, 0xC000'0000'0000'0000ULL);
    }
};
