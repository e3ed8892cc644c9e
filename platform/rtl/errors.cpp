#include "rtl/errors.h"

#include "rtl/text.h"

namespace rtl {

Error::Error(std::u16string message) : message_(std::move(message)), what_(to_utf8(message_)) {}

namespace {

bool high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A box that quotes a pasted display of a million characters takes many seconds to appear
// and shows nothing readable: a long text is quoted by its two ends, and the cut is marked.
std::u16string quote_invalid(std::u16string_view text) {
    constexpr std::u16string_view suffix = u"' is not a valid floating point value";
    constexpr std::u16string_view cut_mark = u"\u2026";
    std::u16string_view start = text;
    std::u16string_view end;
    const bool cut = text.size() > convert_error_quote_limit;
    if (cut) {
        std::size_t head = convert_error_quote_head;
        if (high_surrogate(text[head - 1])) {
            --head;
        }
        std::size_t last = convert_error_quote_tail;
        if (low_surrogate(text[text.size() - last])) {
            --last;
        }
        start = text.substr(0, head);
        end = text.substr(text.size() - last);
    }
    std::u16string message;
    message.reserve(1 + start.size() + cut_mark.size() + end.size() + suffix.size());
    message += u'\'';
    message.append(start);
    if (cut) {
        message.append(cut_mark);
        message.append(end);
    }
    message.append(suffix);
    return message;
}

} // namespace

ConvertError::ConvertError(std::u16string_view text) : Error(quote_invalid(text)) {}

OverflowError::OverflowError() : MathError(u"Floating point overflow") {}

ZeroDivideError::ZeroDivideError() : MathError(u"Floating point division by zero") {}

InvalidOpError::InvalidOpError() : MathError(u"Invalid floating point operation") {}

} // namespace rtl
