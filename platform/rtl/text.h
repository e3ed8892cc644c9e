// Conversions between UTF-16 (the calculator's text) and UTF-8 (files, pipes, diagnostics, the
// GTK shell), and between offsets in UTF-16 units and in code points (characters).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Never throws on content: a lone surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view text);

// Strict decoding: nullopt for malformed UTF-8, overlong forms, surrogates or values above
// U+10FFFF.
std::optional<std::u16string> from_utf8(std::string_view text);

// The code points in the first units of a text (all of it when it is shorter): a surrogate
// pair counts once, a lone surrogate once, and so does a high surrogate cut from its pair.
std::size_t code_points_in(std::u16string_view text, std::size_t units) noexcept;

// The units that the first code_points code points of a text take (all of it when it has
// fewer), counted as code_points_in counts them.
std::size_t units_of_code_points(std::u16string_view text, std::size_t code_points) noexcept;

} // namespace rtl
