#include "rtl/errors.h"

#include "rtl/text.h"

namespace rtl {

Error::Error(std::u16string message) : message_(std::move(message)), what_(to_utf8(message_)) {}

namespace {

std::u16string quote_invalid(std::u16string_view text) {
    constexpr std::u16string_view tail = u"' is not a valid floating point value";
    std::u16string message;
    message.reserve(text.size() + tail.size() + 1);
    message += u'\'';
    message.append(text);
    message.append(tail);
    return message;
}

} // namespace

ConvertError::ConvertError(std::u16string_view text) : Error(quote_invalid(text)) {}

OverflowError::OverflowError() : MathError(u"Floating point overflow") {}

ZeroDivideError::ZeroDivideError() : MathError(u"Floating point division by zero") {}

InvalidOpError::InvalidOpError() : MathError(u"Invalid floating point operation") {}

} // namespace rtl
