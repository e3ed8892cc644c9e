/*
 * Cuts a byte stream into lines and pushes each line's bytes through the UTF-8 decoder into its
 * parser, which calls back into the same Line to act on its calculator at once. The first byte of
 * a line creates the Line; end_line answers it and resets the state for the next.
 */
#include "line_runner.h"

#include <utility>

namespace script {

void LineRunner::Line::type_key(char16_t code) {
    calculator.key(code);
}

void LineRunner::Line::take(Step&& step) {
    run_step(calculator, step);
}

void LineRunner::feed(std::string_view bytes) {
    for (const char b : bytes) {
        const auto value = static_cast<unsigned char>(b);
        if (value == '\n') {
            end_line();
            continue;
        }
        if (!line_) {
            line_.emplace();
        }
        // A "\r" waits for the next byte: in "a\r\r\n" the second releases the first and is then
        // dropped by end_line, so the parser gets "a\r".
        if (std::exchange(held_return_, value == '\r')) {
            byte('\r');
        }
        if (value != '\r') {
            byte(value);
        }
    }
}

void LineRunner::byte(unsigned char b) {
    Line& line = *line_;
    // After an error only the UTF-8 check and the error's message are left to decide.
    if (line.parser.failed()) {
        decoder_.push(b, [](char16_t) {});
    } else {
        decoder_.push(b, [&line](char16_t unit) { line.parser.feed(unit); });
    }
}

void LineRunner::finish() {
    if (line_) {
        end_line();
    }
}

void LineRunner::end_line() {
    held_return_ = false;
    if (!line_) {
        line_.emplace(); // an empty line: a script of no keys
    }
    if (!decoder_.complete()) {
        all_utf8_ = false;
        out_.write(to_json(ScriptError{"the line is not valid UTF-8"}));
    } else if (const auto error = line_->parser.finish()) {
        out_.write(to_json(*error));
    } else {
        write_json(out_, line_->calculator);
    }
    out_.write("\n");
    line_.reset();
    decoder_.reset();
}

} // namespace script
