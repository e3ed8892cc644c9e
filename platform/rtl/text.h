// Conversions between UTF-16 (the calculator's text) and UTF-8 (files, pipes, diagnostics).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Never throws on content: a lone surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view text);

// Strict decoding: nullopt for malformed UTF-8, overlong forms, surrogates or values above
// U+10FFFF.
std::optional<std::u16string> from_utf8(std::string_view text);

} // namespace rtl
