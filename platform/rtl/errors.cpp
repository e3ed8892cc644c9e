#include "rtl/errors.h"

#include "rtl/text.h"

namespace rtl {

Error::Error(std::u16string message) : message_(std::move(message)), what_(to_utf8(message_)) {}

namespace {

// A box that quotes a pasted display of a million characters takes many seconds to appear
// and shows nothing readable: a long text is quoted by its start, and the cut is marked.
std::u16string quote_invalid(std::u16string_view text) {
    constexpr std::u16string_view tail = u"' is not a valid floating point value";
    constexpr std::u16string_view cut_mark = u"\u2026";
    bool cut = false;
    if (text.size() > convert_error_quote_limit) {
        std::size_t keep = convert_error_quote_limit;
        if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) {
            --keep; // the pair would be split
        }
        text = text.substr(0, keep);
        cut = true;
    }
    std::u16string message;
    message.reserve(text.size() + cut_mark.size() + tail.size() + 1);
    message += u'\'';
    message.append(text);
    if (cut) {
        message.append(cut_mark);
    }
    message.append(tail);
    return message;
}

} // namespace

ConvertError::ConvertError(std::u16string_view text) : Error(quote_invalid(text)) {}

OverflowError::OverflowError() : MathError(u"Floating point overflow") {}

ZeroDivideError::ZeroDivideError() : MathError(u"Floating point division by zero") {}

InvalidOpError::InvalidOpError() : MathError(u"Invalid floating point operation") {}

} // namespace rtl
