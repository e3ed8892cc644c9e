#include "json.h"

#include <charconv>

#include "rtl/text.h"

namespace script {
namespace {

class StringOut final : public JsonOut {
  public:
    void write(std::string_view piece) override { text += piece; }
    std::string text;
};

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

// Runs of plain text go out in pieces of at most this many code units.
constexpr std::size_t piece_units = 16384;

void write_string(JsonOut& out, std::u16string_view text) {
    out.write("\"");
    std::size_t run_start = 0;
    std::string escaped;
    auto flush = [&](std::size_t end) {
        if (end > run_start) {
            out.write(rtl::to_utf8(text.substr(run_start, end - run_start)));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i - run_start >= piece_units) {
            // Never inside a pair: the loop steps over a pair whole.
            flush(i);
            run_start = i;
        }
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\\' || c < 0x20 || is_surrogate(c)) {
            flush(i);
            escaped.clear();
            if (c == u'"') {
                escaped = "\\\"";
            } else if (c == u'\\') {
                escaped = "\\\\";
            } else {
                append_escape(escaped, c);
            }
            out.write(escaped);
            run_start = i + 1;
        }
    }
    flush(text.size());
    out.write("\"");
}

void write_outcome(JsonOut& out, std::u16string_view display, std::u16string_view operador,
                   double numero, bool concatenar, const std::vector<Box>& boxes,
                   const std::optional<std::u16string>& clipboard) {
    out.write("{\"display\": ");
    write_string(out, display);
    out.write(", \"operador\": ");
    write_string(out, operador);
    out.write(", \"numero\": \"" + numero_text(numero) + "\", \"concatenar\": ");
    out.write(concatenar ? "true" : "false");
    out.write(", \"boxes\": [");
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        out.write(i == 0 ? "" : ", ");
        out.write("{\"kind\": \"");
        out.write(box.kind == Box::Kind::message ? "message" : "error");
        out.write("\", \"text\": ");
        write_string(out, box.text);
        out.write("}");
    }
    out.write("]");
    // Only once a script has put text there, so that every other line stays as it was.
    if (clipboard) {
        out.write(", \"clipboard\": ");
        write_string(out, *clipboard);
    }
    out.write("}");
}

} // namespace

std::string json_string(std::u16string_view text) {
    StringOut out;
    write_string(out, text);
    return std::move(out.text);
}

std::string to_json(const Outcome& outcome) {
    StringOut out;
    write_outcome(out, outcome.display, outcome.operador, outcome.numero, outcome.concatenar,
                  outcome.boxes, outcome.clipboard);
    return std::move(out.text);
}

void write_json(JsonOut& out, const HeadlessCalculator& calculator) {
    const TQuantora& form = calculator.form();
    write_outcome(out, form.edtvalor->text(), form.estado_operador(), form.estado_numero(),
                  form.estado_concatenar(), calculator.boxes(), calculator.clipboard().content);
}

std::string to_json(const ScriptError& error) {
    // If the message is not valid UTF-8, a fixed text replaces it, so the line is still JSON.
    const auto text = rtl::from_utf8(error.what);
    return "{\"script_error\": " + json_string(text.value_or(u"malformed script")) + "}";
}

} // namespace script
