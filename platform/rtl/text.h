// Conversions between UTF-16 (the calculator's text) and UTF-8 (files, pipes, diagnostics).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Strict UTF-8 decoding one byte at a time, for text that arrives in pieces: malformed
// sequences, overlong forms, surrogates and values above U+10FFFF are errors. Never
// allocates, never throws.
class Utf8Decoder {
  public:
    // Takes the next byte: the code units of a character it completes go to emit (one or two
    // calls), in order. False for a byte that makes the text malformed; the decoder is then
    // spent until reset().
    template <class Emit> bool push(unsigned char byte, Emit&& emit) {
        if (failed_) {
            return false;
        }
        if (missing_ == 0) {
            if (byte < 0x80) {
                emit(static_cast<char16_t>(byte));
                return true;
            }
            if ((byte & 0xE0) == 0xC0) {
                start(byte & 0x1Fu, 1, 0x80);
            } else if ((byte & 0xF0) == 0xE0) {
                start(byte & 0x0Fu, 2, 0x800);
            } else if ((byte & 0xF8) == 0xF0) {
                start(byte & 0x07u, 3, 0x10000);
            } else {
                failed_ = true;
            }
            return !failed_;
        }
        if ((byte & 0xC0) != 0x80) {
            failed_ = true;
            return false;
        }
        code_ = (code_ << 6) | (byte & 0x3Fu);
        if (--missing_ > 0) {
            return true;
        }
        if (code_ < min_ || code_ > 0x10FFFF || (code_ >= 0xD800 && code_ <= 0xDFFF)) {
            failed_ = true;
            return false;
        }
        if (code_ >= 0x10000) {
            const char32_t c = code_ - 0x10000;
            emit(static_cast<char16_t>(0xD800 + (c >> 10)));
            emit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            emit(static_cast<char16_t>(code_));
        }
        return true;
    }
    // True when everything pushed so far is well formed and no character is left half done.
    bool complete() const noexcept { return !failed_ && missing_ == 0; }
    void reset() noexcept { *this = Utf8Decoder(); }

  private:
    void start(char32_t bits, int missing, char32_t min) noexcept {
        code_ = bits;
        missing_ = missing;
        min_ = min;
    }

    char32_t code_ = 0;
    char32_t min_ = 0;
    int missing_ = 0; // continuation bytes still due
    bool failed_ = false;
};

// Never throws on content: a lone surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view text);

// Strict decoding: nullopt for malformed UTF-8, overlong forms, surrogates or values above
// U+10FFFF.
std::optional<std::u16string> from_utf8(std::string_view text);

} // namespace rtl
