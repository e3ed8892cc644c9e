#include "rtl/str_to_float.h"

#include <cmath>

#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/powers_of_ten.h"

namespace rtl {
namespace {

constexpr int exponent_digit_limit = 500;

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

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

    Extended value = 0;
    bool mantissa = false;
    long long fraction_digits = 0;
    while (i < end && is_digit(text[i])) {
        value = value * 10 + static_cast<Extended>(text[i] - u'0');
        mantissa = true;
        ++i;
    }
    if (i < end && text[i] == separator) {
        mantissa = true;
        ++i;
        while (i < end && is_digit(text[i])) {
            value = value * 10 + static_cast<Extended>(text[i] - u'0');
            ++fraction_digits;
            ++i;
        }
    }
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
