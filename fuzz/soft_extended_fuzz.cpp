// The two representations of the extended type on the same bytes: two 80-bit patterns
// (ten bytes each, in the x87's order) and a double, in the forms that arithmetic produces,
// infinities and NaNs included. The software type must give, bit for bit, what the x87
// gives for the four operations, the comparison and the conversions to and from double.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rtl/extended.h"
#include "rtl/soft_extended.h"

static_assert(rtl::extended_is_x87, "the fuzz build computes in the x87");

namespace {

using rtl::ExtendedBits;

[[noreturn]] void fault(const char* what, ExtendedBits a, ExtendedBits b) {
    std::fprintf(
        stderr, "fault: %s for %04x:%016llx and %04x:%016llx\n", what,
        static_cast<unsigned>(a.sign_exponent), static_cast<unsigned long long>(a.significand),
        static_cast<unsigned>(b.sign_exponent), static_cast<unsigned long long>(b.significand));
    std::abort();
}

int order(rtl::Extended a, rtl::Extended b) {
    if (a < b) {
        return -1;
    }
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 28) {
        return 0;
    }
    const ExtendedBits a = ExtendedBits::from_bytes(data).canonical();
    const ExtendedBits b = ExtendedBits::from_bytes(data + 10).canonical();
    double d = 0;
    std::memcpy(&d, data + 20, sizeof d);
    const rtl::Extended x = rtl::Extended::from_bits(a);
    const rtl::Extended y = rtl::Extended::from_bits(b);

    if ((x + y).bits() != rtl::soft::add(a, b)) {
        fault("add differs", a, b);
    }
    if ((x - y).bits() != rtl::soft::subtract(a, b)) {
        fault("subtract differs", a, b);
    }
    if ((x * y).bits() != rtl::soft::multiply(a, b)) {
        fault("multiply differs", a, b);
    }
    if ((x / y).bits() != rtl::soft::divide(a, b)) {
        fault("divide differs", a, b);
    }
    if (order(x, y) != rtl::soft::compare(a, b)) {
        fault("the comparison differs", a, b);
    }
    const double nearest = static_cast<double>(x.native());
    if (std::bit_cast<std::uint64_t>(nearest) !=
        std::bit_cast<std::uint64_t>(rtl::soft::to_double(a))) {
        fault("the conversion to double differs", a, b);
    }
    if (d == d && rtl::bits_of_x87(static_cast<long double>(d)) != rtl::soft::from_double(d)) {
        fault("the conversion from double differs", a, b);
    }
    return 0;
}
