// Key scripts: each character is one typed character, except the brace tokens
// {key:N} {click:NAME} {text:T} {sep:X} {copy} {cut} {paste} {paste:T} {select:START,LEN}
// and {{. Each script runs on a fresh calculator with an empty clipboard of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "headless_calculator.h"

namespace script {

struct Outcome {
    std::u16string display;
    std::u16string operador;
    double numero = 0;
    bool concatenar = true;
    std::vector<Box> boxes;
    std::optional<std::u16string> clipboard; // nullopt while it holds no text
};

struct ScriptError {
    std::string what;
};

struct TypeKey {
    char16_t code;
};
struct ClickButton {
    std::u16string name;
};
struct SetText {
    std::u16string text;
};
struct SetSeparator {
    char16_t separator;
};
struct SetClipboard {
    std::u16string text;
};
struct SelectText {
    std::size_t start;
    std::size_t length;
};
using Step = std::variant<TypeKey, ClickButton, SetText, SetSeparator, SetClipboard, SelectText>;

// Where a parser puts each step as soon as it is complete.
class StepSink {
  public:
    // A typed character, the step of most units: no Step is made for it.
    virtual void type_key(char16_t code) = 0;
    // Any other step.
    virtual void take(Step&& step) = 0;

  protected:
    ~StepSink() = default;
};

// Reads a script one UTF-16 code unit at a time and looks at each unit once: a script of any
// length parses in linear time, holding only the token under way (a {text:T}'s text, or a
// token's name and argument, which an error message may quote). After an error the units
// that follow only decide the message: the one that a parse of the whole script from the left
// reports ("unterminated token at column N" when no "}" follows the token's "{").
class Parser {
  public:
    explicit Parser(StepSink& sink) noexcept : sink_(sink) {}
    void feed(char16_t unit);
    // The end of the script: its error, or nullopt when it is well formed.
    std::optional<ScriptError> finish();
    // The script's error is decided: the units that follow change nothing. (Once an error is
    // certain no step is put out, but its message may still wait for a "}".)
    bool failed() const noexcept { return state_ == State::failed; }

  private:
    enum class State { plain, brace, name, argument, text, text_escape, closing, failed };
    void end_bare_token();
    void begin_argument();
    void end_argument();
    void fail(std::string what);
    void fail_once_closed(std::string what);
    std::string unterminated() const;

    StepSink& sink_; // we don't own it
    State state_ = State::plain;
    std::size_t position_ = 0;    // units fed so far
    std::size_t token_start_ = 0; // where the token under way began
    std::u16string name_;
    std::u16string argument_;    // of {key:N} {click:NAME} {sep:X} {select:START,LEN}
    std::u16string text_;        // of {text:T} or {paste:T}
    bool paste_ = false;         // text_ belongs to {paste:T}
    bool escaped_close_ = false; // text_ holds an escaped "}"
    std::string error_;          // in failed: the error; in closing: the error once a "}" follows
};

// The steps of a whole script, or its error.
std::variant<std::vector<Step>, ScriptError> parse(std::u16string_view script);

// One step on the calculator. {sep:X} sets rtl::usable_decimal_separator(X).
void run_step(HeadlessCalculator& calculator, const Step& step);

// The calculator's state as a script leaves it.
Outcome outcome_of(const HeadlessCalculator& calculator);

// Runs on a fresh calculator (state as after creation, display "0", decimal separator ",").
// Puts back the process's decimal separator afterwards.
Outcome run(const std::vector<Step>& steps);

// A malformed script has no outcome, only its error.
std::variant<Outcome, ScriptError> run_script(std::u16string_view script);

} // namespace script
