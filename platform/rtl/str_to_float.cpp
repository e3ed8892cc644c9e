#include "rtl/str_to_float.h"

#include <cstdint>
#include <cstring>

#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/powers_of_ten.h"
#include "rtl/x87.h"

namespace rtl {
namespace {

constexpr int exponent_digit_limit = 500;

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::uint64_t load_four(const char16_t* p) {
    std::uint64_t x = 0;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// Whether the four UTF-16 units in x are all "0" to "9": each is 0x003n, and adding 6 to n
// does not carry out of its nibble.
bool four_digits(std::uint64_t x) {
    constexpr std::uint64_t high = 0xFFF0'FFF0'FFF0'FFF0ULL;
    constexpr std::uint64_t zeros = 0x0030'0030'0030'0030ULL;
    return (x & high) == zeros && ((x + 0x0006'0006'0006'0006ULL) & high) == zeros;
}

// The value of four ASCII digits in UTF-16, combined pairwise inside a 64-bit word.
std::uint64_t value_of_four(std::uint64_t x) {
    x -= 0x0030'0030'0030'0030ULL;
    x = (x * 10 + (x >> 16)) & 0x0000'00FF'0000'00FFULL;
    return (x * 100 + (x >> 32)) & 0xFFFFULL;
}

// The mantissa's digits as one integer, value * 10 + digit with each step rounded. While the
// integer is below 2^64 every step is exact in the 64-bit significand, so it is carried in an
// integer, eight digits at a time where it surely fits, until it would not.
class DigitInteger {
  public:
    // Reads the run of digits that starts at p; returns where it ends.
    const char16_t* read(const char16_t* p, const char16_t* end) {
        if (exact_) {
            while (end - p >= 8 && integer_ < 100'000'000'000ULL) {
                const std::uint64_t a = load_four(p);
                const std::uint64_t b = load_four(p + 4);
                if (!four_digits(a) || !four_digits(b)) {
                    break;
                }
                integer_ = integer_ * 100'000'000 + value_of_four(a) * 10'000 + value_of_four(b);
                p += 8;
            }
            for (; p < end && is_digit(*p); ++p) {
                if (integer_ > exact_limit) {
                    value_ = static_cast<Extended>(integer_);
                    exact_ = false;
                    break;
                }
                integer_ = integer_ * 10 + static_cast<unsigned>(*p - u'0');
            }
        }
        if (!exact_) {
            for (; p < end && is_digit(*p); ++p) {
                value_ = value_ * 10 + static_cast<Extended>(*p - u'0');
            }
        }
        return p;
    }

    Extended value() const { return exact_ ? static_cast<Extended>(integer_) : value_; }

  private:
    // The largest integer v for which v * 10 + 9 is still below 2^64.
    static constexpr std::uint64_t exact_limit = (~std::uint64_t{0} - 9) / 10;

    std::uint64_t integer_ = 0;
    Extended value_ = 0;
    bool exact_ = true;
};

} // namespace

std::optional<Extended> try_str_to_float(std::u16string_view text, char16_t separator) noexcept {
    const X87Scope scope;
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == u' ') {
        ++i;
    }

    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    DigitInteger digits;
    const char16_t* const base = text.data();
    bool mantissa = false;
    std::size_t run_end = static_cast<std::size_t>(digits.read(base + i, base + end) - base);
    if (run_end > i) {
        mantissa = true;
        i = run_end;
    }
    long long fraction_digits = 0;
    if (i < end && text[i] == separator) {
        mantissa = true;
        ++i;
        run_end = static_cast<std::size_t>(digits.read(base + i, base + end) - base);
        fraction_digits = static_cast<long long>(run_end - i);
        i = run_end;
    }
    Extended value = digits.value();
    if (!mantissa || isinf(value)) {
        return std::nullopt;
    }

    long long exponent = 0;
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool exponent_negative = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            exponent_negative = text[i] == u'-';
            ++i;
        }
        while (i < end && is_digit(text[i]) && exponent < exponent_digit_limit) {
            exponent = exponent * 10 + (text[i] - u'0');
            ++i;
        }
        if (exponent_negative) {
            exponent = -exponent;
        }
    }

    while (i < end && text[i] == u' ') {
        ++i;
    }
    if (i != end) {
        return std::nullopt;
    }

    if (!scale_by_power_of_ten(value, exponent - fraction_digits)) {
        return std::nullopt;
    }
    x87_fence(value);
    return negative ? -value : value;
}

Extended StrToFloat(std::u16string_view text) {
    const auto value = try_str_to_float(text, decimal_separator());
    if (!value) {
        throw ConvertError(text);
    }
    return *value;
}

} // namespace rtl
