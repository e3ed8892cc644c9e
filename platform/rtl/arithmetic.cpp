#include "rtl/arithmetic.h"

#include <cmath>

#include "rtl/errors.h"

namespace rtl {
namespace {

Extended checked(Extended result) {
    if (std::isinf(result)) {
        throw OverflowError();
    }
    return result;
}

} // namespace

Extended add(Extended a, Extended b) {
    return checked(a + b);
}

Extended subtract(Extended a, Extended b) {
    return checked(a - b);
}

Extended multiply(Extended a, Extended b) {
    return checked(a * b);
}

Extended divide(Extended dividend, Extended divisor) {
    if (divisor == 0) {
        if (dividend == 0) {
            throw InvalidOpError();
        }
        throw ZeroDivideError();
    }
    return checked(dividend / divisor);
}

double to_double(Extended value) {
    const auto result = static_cast<double>(value);
    if (std::isinf(result)) {
        throw OverflowError();
    }
    return result;
}

} // namespace rtl
