// Text to number on arbitrary UTF-16: the input's bytes are code units (little-endian); an odd
// last byte is the decimal separator. The result must agree with the MPFR model, be finite,
// and write as a text that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "conversion_model.h"
#include "rtl/errors.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char16_t separator = size % 2 == 1 ? static_cast<char16_t>(data[size - 1]) : u',';
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }

    const auto value = rtl::try_str_to_float(text, separator);
    const auto expected = model::read_number(text, separator);
    if (value.has_value() != expected.has_value() || (value && value->bits() != *expected)) {
        fault("the conversion differs from the model");
    }
    if (!value) {
        return 0;
    }
    if (rtl::isinf(*value) || rtl::isnan(*value)) {
        fault("the conversion gave a value that is not finite");
    }

    // What the calculator would write for it reads back, and writes the same again, unless
    // it reads back below the normal range (where it writes "0").
    char16_t first[rtl::float_text_capacity];
    const std::u16string written(first, rtl::format_float(*value, u',', first));
    const auto again = rtl::try_str_to_float(written, u',');
    if (!again) {
        fault("a written text does not read back");
    }
    char16_t second[rtl::float_text_capacity];
    const std::u16string rewritten(second, rtl::format_float(*again, u',', second));
    const bool normal = again->bits().exponent() != 0;
    if (normal && rewritten != written) {
        fault("a written text does not write as itself once read back");
    }
    return 0;
}
