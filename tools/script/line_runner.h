// The scripted tool's protocol, as its bytes arrive: one key script per line (UTF-8, "\n"
// ends a line, one "\r" before it is dropped), one JSON line out for each. A line is decoded,
// parsed and run in one pass as it streams in, on a calculator of its own, and is never held:
// memory stays that of the calculator's state and of the token under way, however long the
// line. A malformed line answers with its error alone, and a line that is not UTF-8 with
// "the line is not valid UTF-8", as if it had been checked whole before anything ran.
#pragma once

#include <optional>
#include <string_view>

#include "headless_calculator.h"
#include "json.h"
#include "rtl/text.h"
#include "script.h"

namespace script {

class LineRunner {
  public:
    // out gets each line's JSON, then "\n"; we don't own it.
    explicit LineRunner(JsonOut& out) noexcept : out_(out) {}

    // The next bytes of the input, split anywhere.
    void feed(std::string_view bytes);
    // The end of the input: a last line without its "\n" is answered too.
    void finish();
    // False once a line was not valid UTF-8.
    bool all_utf8() const noexcept { return all_utf8_; }

  private:
    // The line under way: its calculator, which runs each step as the parser completes it.
    class Line final : public StepSink {
      public:
        Line() : parser(*this) {}
        void type_key(char16_t code) override;
        void take(Step&& step) override;
        HeadlessCalculator calculator;
        Parser parser;
    };

    void byte(unsigned char b);
    void end_line();

    JsonOut& out_;
    std::optional<Line> line_; // from the first byte of a line to its end
    rtl::Utf8Decoder decoder_;
    bool held_return_ = false; // a "\r" that is dropped if "\n" follows
    bool all_utf8_ = true;
};

} // namespace script
