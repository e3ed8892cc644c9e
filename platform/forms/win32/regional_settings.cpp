/*
 * Reads the user's decimal separator from Windows and stores it in the run time.
 */
#include "forms/win32/regional_settings.h"

#include <windows.h>

#include "rtl/decimal_separator.h"

namespace forms::win32 {

char16_t user_decimal_separator() noexcept {
    wchar_t separator[8] = {};
    // The count returned includes the terminating null, so 1 means an empty separator and 0 a
    // failure.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 1 &&
        separator[0] != L'\0') {
        return rtl::usable_decimal_separator(static_cast<char16_t>(separator[0]));
    }
    return rtl::default_decimal_separator;
}

void read_regional_settings() noexcept {
    rtl::set_decimal_separator(user_decimal_separator());
}

} // namespace forms::win32
