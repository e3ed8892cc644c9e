#include "rtl/errors.h"

#include "rtl/text.h"

namespace rtl {

Error::Error(std::u16string message) : message_(std::move(message)), what_(to_utf8(message_)) {}

ConvertError::ConvertError(std::u16string_view text)
    : Error(u"'" + std::u16string(text) + u"' is not a valid floating point value") {}

OverflowError::OverflowError() : MathError(u"Floating point overflow") {}

ZeroDivideError::ZeroDivideError() : MathError(u"Floating point division by zero") {}

InvalidOpError::InvalidOpError() : MathError(u"Invalid floating point operation") {}

} // namespace rtl
