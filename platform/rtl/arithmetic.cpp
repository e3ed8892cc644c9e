/*
 * Runs each operation in the run time's x87 state and looks for an infinity in the result, which
 * becomes an OverflowError. The test and the throw come after the X87Scope has ended.
 */
#include "rtl/arithmetic.h"

#include <cmath>

#include "rtl/errors.h"
#include "rtl/x87.h"

namespace rtl {
namespace {

Extended checked(Extended result) {
    if (isinf(result)) {
        throw OverflowError();
    }
    return result;
}

// Computes op(a, b) in the run time's x87 state, whatever the caller's.
template <class Operation> Extended computed(Extended a, Extended b, Operation op) noexcept {
    const X87Scope scope;
    // The fences on operands and result are there to keep the operation inside the scope's
    // lifetime.
    x87_fence(a);
    x87_fence(b);
    Extended result = op(a, b);
    x87_fence(result);
    return result;
}

} // namespace

Extended add(Extended a, Extended b) {
    return checked(computed(a, b, [](Extended x, Extended y) { return x + y; }));
}

Extended subtract(Extended a, Extended b) {
    return checked(computed(a, b, [](Extended x, Extended y) { return x - y; }));
}

Extended multiply(Extended a, Extended b) {
    return checked(computed(a, b, [](Extended x, Extended y) { return x * y; }));
}

Extended divide(Extended dividend, Extended divisor) {
    // Tested first because x / 0 would give an infinity, reported as overflow, and 0 / 0 a NaN,
    // which checked lets through. Either sign of zero counts.
    if (divisor.bits().is_zero()) {
        if (dividend.bits().is_zero()) {
            throw InvalidOpError();
        }
        throw ZeroDivideError();
    }
    return checked(computed(dividend, divisor, [](Extended x, Extended y) { return x / y; }));
}

double to_double(Extended value) {
    double result = 0;
    {
        const X87Scope scope;
        x87_fence(value);
#if QUANTORA_EXTENDED_X87
        result = static_cast<double>(value.native());
        // Makes the compiler finish the narrowing to a double in memory before the scope ends.
        __asm__ volatile("" : "+m"(result));
#else
        result = soft::to_double(value.bits());
#endif
    }
    if (std::isinf(result)) {
        throw OverflowError();
    }
    return result;
}

} // namespace rtl
