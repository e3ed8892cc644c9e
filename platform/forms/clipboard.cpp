/*
 * Cuts a text at its first CR, LF or NUL.
 */
#include "forms/clipboard.h"

namespace forms {

std::u16string_view first_line(std::u16string_view text) noexcept {
    // The explicit length 3 keeps the NUL in the set; without a match, npos takes everything.
    return text.substr(0, text.find_first_of(std::u16string_view(u"\r\n\0", 3)));
}

} // namespace forms
