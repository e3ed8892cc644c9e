// The run time's failures. Each carries the exact text that the error box shows
// (before its final-stop rule is applied).
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace rtl {

class Error : public std::exception {
  public:
    explicit Error(std::u16string message);
    const std::u16string& message() const noexcept { return message_; }
    // UTF-8 form of the message, for diagnostics only.
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    std::u16string message_;
    std::string what_;
};

// Texts up to this many UTF-16 code units are quoted whole in a ConvertError.
inline constexpr std::size_t convert_error_quote_limit = 64;
// A longer text is quoted by this many code units of its start and of its end.
inline constexpr std::size_t convert_error_quote_head = 32;
inline constexpr std::size_t convert_error_quote_tail = 31;
static_assert(convert_error_quote_head + convert_error_quote_tail < convert_error_quote_limit,
              "the two ends of a quote never overlap");

// A text that is not a number: "'<text>' is not a valid floating point value". A longer text
// is quoted by its first convert_error_quote_head code units, "…" and its last
// convert_error_quote_tail, each side one fewer where its cut would split a surrogate pair
// (the start ending in a high surrogate, the end beginning with a low one). Both ends show:
// what makes a display invalid is as often typed or pasted at its end as at its start. The
// quote has no space to break at (a box may break it after the "…"), and at this length a
// box quoting digits or letters stays on a 1024-pixel screen.
class ConvertError : public Error {
  public:
    explicit ConvertError(std::u16string_view text);
};

class MathError : public Error {
    using Error::Error;
};

// "Floating point overflow": a result beyond the range of its target format.
class OverflowError : public MathError {
  public:
    OverflowError();
};

// "Floating point division by zero": a non-zero value divided by zero.
class ZeroDivideError : public MathError {
  public:
    ZeroDivideError();
};

// "Invalid floating point operation": zero divided by zero.
class InvalidOpError : public MathError {
  public:
    InvalidOpError();
};

} // namespace rtl
