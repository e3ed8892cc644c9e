/*
 * Converts whole strings between UTF-16 and UTF-8: one way joins surrogate pairs into code points
 * and writes their bytes, the other feeds a Utf8Decoder byte by byte and discards partial output
 * on failure.
 */
#include "rtl/text.h"

namespace rtl {
namespace {

// Does not check c, so the caller must replace surrogates first; U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_high_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
            // Skips the low half, which would otherwise be read again as a lone surrogate.
            ++i;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

std::optional<std::u16string> from_utf8(std::string_view text) {
    std::u16string out;
    // Enough for any input: one to three bytes make one unit, four make two.
    out.reserve(text.size());
    Utf8Decoder decoder;
    for (const char byte : text) {
        if (!decoder.push(static_cast<unsigned char>(byte),
                          [&out](char16_t unit) { out += unit; })) {
            return std::nullopt;
        }
    }
    // Input ending inside a character, such as E2 82, fails no push; only this check rejects it.
    if (!decoder.complete()) {
        return std::nullopt;
    }
    return out;
}

} // namespace rtl
