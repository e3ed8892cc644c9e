// The decimal separator of both conversions: the run time's one piece of global state.
// Changeable at any time; a change counts from the next conversion on.
#pragma once

namespace rtl {

inline constexpr char16_t default_decimal_separator = u'.';

// The separator itself where the number grammar can use it; otherwise, as for one that
// cannot be read, default_decimal_separator. Unusable: a digit, "+", "-", "E", "e", a blank
// or control character (code 32 or less) and a surrogate code unit, which stands alone.
constexpr char16_t usable_decimal_separator(char16_t separator) noexcept {
    const bool collides = (separator >= u'0' && separator <= u'9') || separator == u'+' ||
                          separator == u'-' || separator == u'E' || separator == u'e' ||
                          separator <= 32 || (separator >= 0xD800 && separator <= 0xDFFF);
    return collides ? default_decimal_separator : separator;
}

char16_t decimal_separator() noexcept;
// Sets usable_decimal_separator(separator).
void set_decimal_separator(char16_t separator) noexcept;

// Sets a separator for its lifetime and puts back the one it found.
class ScopedDecimalSeparator {
  public:
    explicit ScopedDecimalSeparator(char16_t separator) noexcept : saved_(decimal_separator()) {
        set_decimal_separator(separator);
    }
    ~ScopedDecimalSeparator() { set_decimal_separator(saved_); }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

  private:
    char16_t saved_;
};

} // namespace rtl
