// Offsets in UTF-16 units and in code points: a file of their own, so that a program that
// counts no code points links none of this.
#include "rtl/text.h"

namespace rtl {
namespace {

bool is_high_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::size_t code_points_in(std::u16string_view text, std::size_t units) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < units && i < text.size(); ++i) {
        const bool trailing = is_low_surrogate(text[i]) && i > 0 && is_high_surrogate(text[i - 1]);
        if (!trailing) {
            ++count;
        }
    }
    return count;
}

std::size_t units_of_code_points(std::u16string_view text, std::size_t code_points) noexcept {
    std::size_t i = 0;
    for (std::size_t seen = 0; seen < code_points && i < text.size(); ++seen) {
        const bool pair =
            is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]);
        i += pair ? 2 : 1;
    }
    return i;
}

} // namespace rtl
