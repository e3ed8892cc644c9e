/*
 * Decodes the locale's decimal point text into one UTF-16 unit and gives it to the run time's
 * number conversions. setlocale must come first, since both nl_langinfo and mbrtowc depend on the
 * locale in force.
 */
#include "forms/gtk/regional_settings.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cwchar>

#include "rtl/decimal_separator.h"

namespace forms::gtk {

char16_t separator_from_locale_text(const char* text, char16_t fallback) noexcept {
    if (!text || *text == '\0') {
        return fallback;
    }
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::strlen(text);
    const std::size_t used = std::mbrtowc(&character, text, length, &state);
    // One whole character that is all of the text; (size_t)-1 and -2 are both above length.
    if (used == 0 || used != length) {
        return fallback;
    }
    const auto code = static_cast<unsigned long>(character);
    // A 32-bit wchar_t can hold more than one UTF-16 unit, and the cast below would silently drop
    // the high bits.
    if (code > 0xFFFF) {
        return fallback;
    }
    const auto unit = static_cast<char16_t>(code);
    const char16_t usable = rtl::usable_decimal_separator(unit);
    return usable == unit ? unit : fallback;
}

void read_regional_settings() noexcept {
    std::setlocale(LC_ALL, "");
    rtl::set_decimal_separator(
        separator_from_locale_text(nl_langinfo(RADIXCHAR), rtl::decimal_separator()));
}

} // namespace forms::gtk
