// UTF-16 text of the component model as the wide strings of the Win32 API (the same code
// units on Windows, where wchar_t is 16 bits).
#pragma once

#include <string>

namespace forms::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* wide(const std::u16string& text) noexcept {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline wchar_t* wide(std::u16string& text) noexcept {
    return reinterpret_cast<wchar_t*>(text.data());
}

inline std::u16string from_wide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace forms::win32
