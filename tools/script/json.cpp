/*
 * Builds the JSON lines by plain string concatenation. Both to_json overloads pass variable text
 * through json_string, which escapes it and converts it from UTF-16 to UTF-8; the literal parts
 * are written already escaped.
 */
#include "json.h"

#include <charconv>

#include "rtl/text.h"

namespace script {
namespace {

void append_escape(std::string& out, unsigned unit) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(unit >> shift) & 0xF];
    }
}

bool is_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// 17 significant digits are enough to read the same double back: 0.1 gives 0.10000000000000001. An
// infinity or NaN comes out as a word, which to_json's quotes around the value keep valid JSON.
std::string numero_text(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

} // namespace

// Characters that need no escape are gathered into runs, from run_start up to the next escape, and
// converted together.
std::string json_string(std::u16string_view text) {
    std::string out = "\"";
    std::size_t run_start = 0;
    auto flush = [&](std::size_t end) {
        out += rtl::to_utf8(text.substr(run_start, end - run_start));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        // A whole surrogate pair stays in the run, since its halves make one UTF-8 character only
        // when converted together. Skipping the low half also keeps it from being taken for a lone
        // one below.
        if (pair) {
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\\' || c < 0x20 || is_surrogate(c)) {
            flush(i);
            if (c == u'"') {
                out += "\\\"";
            } else if (c == u'\\') {
                out += "\\\\";
            } else {
                append_escape(out, c);
            }
            run_start = i + 1;
        }
    }
    // The text after the last escape, or the whole text if there was none.
    flush(text.size());
    out += '"';
    return out;
}

std::string to_json(const Outcome& outcome) {
    std::string out = "{\"display\": " + json_string(outcome.display) +
                      ", \"operador\": " + json_string(outcome.operador) + ", \"numero\": \"" +
                      numero_text(outcome.numero) +
                      "\", \"concatenar\": " + (outcome.concatenar ? "true" : "false") +
                      ", \"boxes\": [";
    for (std::size_t i = 0; i < outcome.boxes.size(); ++i) {
        const Box& box = outcome.boxes[i];
        out += i == 0 ? "" : ", ";
        out += "{\"kind\": \"";
        out += box.kind == Box::Kind::message ? "message" : "error";
        out += "\", \"text\": " + json_string(box.text) + "}";
    }
    out += "]";
    // Only once a script has put text there, so that every other line stays as it was.
    if (outcome.clipboard) {
        out += ", \"clipboard\": " + json_string(*outcome.clipboard);
    }
    out += "}";
    return out;
}

std::string to_json(const ScriptError& error) {
    // If the message is not valid UTF-8, a fixed text replaces it, so the line is still JSON.
    const auto text = rtl::from_utf8(error.what);
    return "{\"script_error\": " + json_string(text.value_or(u"malformed script")) + "}";
}

} // namespace script
