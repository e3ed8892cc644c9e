// GTK shell, regional settings. Implements:
// - the run time's decimal separator, from the user's regional settings.
//
// The user's decimal separator, from the locale's LC_NUMERIC, for the run time's conversions.
#pragma once

namespace forms::gtk {

// The separator that a locale's decimal point text stands for: its one character when the
// text, read in the current LC_CTYPE encoding, is exactly one character of one UTF-16 unit
// that the number grammar can use (rtl::usable_decimal_separator); fallback otherwise (empty,
// several characters, an undecodable byte, a character beyond U+FFFF). Never throws.
char16_t separator_from_locale_text(const char* text, char16_t fallback) noexcept;

// Takes the user's locale for the whole process (setlocale(LC_ALL, "")) and sets the run
// time's decimal separator from its LC_NUMERIC; keeps the run time's own when the locale's
// cannot be used.
void read_regional_settings() noexcept;

} // namespace forms::gtk
