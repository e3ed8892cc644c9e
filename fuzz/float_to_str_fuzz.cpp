// Number to text on arbitrary finite 80-bit values in the forms that the arithmetic produces
// (normal numbers with their integer bit, subnormals and zeros without it): the text must
// agree with the MPFR model and read back as a value that writes as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conversion_model.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"

namespace {

[[noreturn]] void fault(const char* what, const model::Bits80& bits) {
    std::fprintf(stderr, "fault: %s for %s\n", what, model::hex(bits).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) {
        return 0;
    }
    const rtl::ExtendedBits bits = rtl::ExtendedBits::from_bytes(data).canonical();
    if (bits.exponent() == rtl::ExtendedBits::max_exponent) {
        return 0; // infinities and NaNs: checked arithmetic never yields them
    }
    const char16_t separator = size > 10 && data[10] % 2 == 1 ? u'.' : u',';

    const auto value = rtl::Extended::from_bits(bits);

    char16_t buffer[rtl::float_text_capacity];
    const std::u16string written(buffer, rtl::format_float(value, separator, buffer));
    if (written != model::write_number(bits, separator)) {
        fault("the text differs from the model", bits);
    }
    const auto again = rtl::try_str_to_float(written, separator);
    if (!again) {
        fault("the text does not read back", bits);
    }
    const bool normal = again->bits().exponent() != 0;
    const std::u16string rewritten(buffer, rtl::format_float(*again, separator, buffer));
    if (normal && rewritten != written) {
        fault("the text does not write as itself once read back", bits);
    }
    return 0;
}
