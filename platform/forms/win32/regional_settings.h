// Win32 shell, regional settings. Implements:
// - the run time's decimal separator, from the user's regional settings.
//
// The user's regional number settings, as the run time's conversions use them.
#pragma once

namespace forms::win32 {

// The first character of the user's decimal separator; "." when it cannot be read or the
// number grammar cannot use it (rtl::usable_decimal_separator).
char16_t user_decimal_separator() noexcept;

// Hands the user's current settings to the run time. Called at start-up and whenever the
// system announces changed settings.
void read_regional_settings() noexcept;

} // namespace forms::win32
