#include "rtl/str_to_float.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/powers_of_ten.h"

namespace rtl {
namespace {

constexpr int exponent_digit_limit = 500;

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::size_t digit_run_end(std::u16string_view text, std::size_t i) {
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    return i;
}

// The value of eight ASCII digits in UTF-16, combined pairwise inside 64-bit words.
std::uint64_t eight_digits(const char16_t* p) {
    auto four = [](const char16_t* q) {
        std::uint64_t x = 0;
        std::memcpy(&x, q, sizeof x);
        x -= 0x0030'0030'0030'0030ULL;
        x = (x * 10 + (x >> 16)) & 0x0000'00FF'0000'00FFULL;
        return (x * 100 + (x >> 32)) & 0xFFFFULL;
    };
    return four(p) * 10'000 + four(p + 4);
}

// The mantissa's digits as one integer, value * 10 + digit with each step rounded. While the
// integer is below 2^64 every step is exact in the 64-bit significand, so it is carried in an
// integer, eight digits at a time where it surely fits, until it would not.
class DigitInteger {
  public:
    void add(const char16_t* p, std::size_t count) {
        if (exact_) {
            while (count >= 8 && integer_ < 100'000'000'000ULL) {
                integer_ = integer_ * 100'000'000 + eight_digits(p);
                p += 8;
                count -= 8;
            }
            for (; count > 0 && integer_ <= exact_limit; --count) {
                integer_ = integer_ * 10 + static_cast<unsigned>(*p++ - u'0');
            }
            if (count == 0) {
                return;
            }
            value_ = static_cast<Extended>(integer_);
            exact_ = false;
        }
        for (; count > 0; --count) {
            value_ = value_ * 10 + static_cast<Extended>(*p++ - u'0');
        }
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
    bool mantissa = false;
    long long fraction_digits = 0;
    std::size_t run_end = digit_run_end(text, i);
    if (run_end > i) {
        digits.add(text.data() + i, run_end - i);
        mantissa = true;
        i = run_end;
    }
    if (i < end && text[i] == separator) {
        mantissa = true;
        ++i;
        run_end = digit_run_end(text, i);
        digits.add(text.data() + i, run_end - i);
        fraction_digits = static_cast<long long>(run_end - i);
        i = run_end;
    }
    Extended value = digits.value();
    if (!mantissa || std::isinf(value)) {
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
