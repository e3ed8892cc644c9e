/*
 * Turns a script into steps and runs them on a calculator. Parser::feed is a state machine that
 * hands each step to its StepSink as soon as it is complete, so a sink gets steps before the
 * script is known to be well formed; finish, called after the last unit, settles that. parse
 * gathers the steps and gives them out only when finish reports no error. run_script then passes
 * them to run, which applies them in order through run_step.
 */
#include "script.h"

#include <algorithm>

#include "rtl/decimal_separator.h"
#include "rtl/text.h"

namespace script {
namespace {

// Looks the name up in TQuantora's own keypad, so there is no second list of buttons to keep in
// step with it.
bool is_button_name(std::u16string_view name) {
    const auto keypad = TQuantora::keypad();
    return std::any_of(keypad.begin(), keypad.end(),
                       [name](const KeypadKey& key) { return key.name == name; });
}

// The control characters that Ctrl+C, Ctrl+X and Ctrl+V type.
constexpr char16_t ctrl_c = 3;
constexpr char16_t ctrl_x = 24;
constexpr char16_t ctrl_v = 22;

std::string shown(std::u16string_view text) {
    return rtl::to_utf8(text);
}

std::variant<Step, ScriptError> key(std::u16string_view arg) {
    // Five digits at most keep the sum below within 99999, so it can't overflow. Leading zeros
    // count towards the limit: "00065" is 65, "000065" is refused.
    if (arg.empty() || arg.size() > 5 ||
        !std::all_of(arg.begin(), arg.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        return ScriptError{"{key:N} takes a decimal code from 0 to 65535, got '" + shown(arg) +
                           "'"};
    }
    unsigned code = 0;
    for (char16_t c : arg) {
        code = code * 10 + (c - u'0');
    }
    // "65536" passes the digit check and is refused here; the cast below would wrap it to 0.
    if (code > 0xFFFF) {
        return ScriptError{"{key:N} takes a decimal code from 0 to 65535, got '" + shown(arg) +
                           "'"};
    }
    return TypeKey{static_cast<char16_t>(code)};
}

bool decimal(std::u16string_view digits, std::size_t& value) {
    // Nine digits reach 999999999, which fits even a 32-bit size_t. On false, value may hold a
    // partial number ("12x" leaves 12), so callers must drop it.
    if (digits.empty() || digits.size() > 9) {
        return false;
    }
    value = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + static_cast<std::size_t>(c - u'0');
    }
    return true;
}

std::variant<Step, ScriptError> select(std::u16string_view arg) {
    const std::size_t comma = arg.find(u',');
    SelectText selection{0, 0};
    // The npos test has to come first: npos + 1 wraps to 0, and "7" would then be read as both
    // start and length. A second comma lands in the length and fails there as a non-digit, as in
    // "3,4,5".
    if (comma == std::u16string_view::npos || !decimal(arg.substr(0, comma), selection.start) ||
        !decimal(arg.substr(comma + 1), selection.length)) {
        return ScriptError{"{select:START,LEN} takes two decimal numbers of up to 9 digits, got '" +
                           shown(arg) + "'"};
    }
    return selection;
}

std::variant<Step, ScriptError> argument_token(std::u16string_view name, std::u16string_view arg) {
    if (name == u"key") {
        return key(arg);
    }
    if (name == u"click") {
        if (!is_button_name(arg)) {
            return ScriptError{"unknown button '" + shown(arg) + "'"};
        }
        return ClickButton{std::u16string(arg)};
    }
    if (name == u"sep") {
        if (arg.size() != 1) {
            return ScriptError{"{sep:X} takes exactly one UTF-16 character, got '" + shown(arg) +
                               "'"};
        }
        return SetSeparator{arg[0]};
    }
    // Any name not tested above ends up here, so callers must ask takes_argument first, and a new
    // token name has to be added in both places.
    return select(arg);
}

bool takes_argument(std::u16string_view name) {
    return name == u"key" || name == u"click" || name == u"sep" || name == u"select";
}

class Collect final : public StepSink {
  public:
    void type_key(char16_t code) override { steps.emplace_back(TypeKey{code}); }
    void take(Step&& step) override { steps.push_back(std::move(step)); }
    std::vector<Step> steps;
};

} // namespace

void Parser::feed(char16_t c) {
    const std::size_t at = position_++;
    switch (state_) {
    case State::plain:
        if (c == u'{') {
            // Zero-based, and set only here, so it still marks the opening brace when an error is
            // reported later: in "ab{x" it is 2, shown as column 3.
            token_start_ = at;
            state_ = State::brace;
        } else {
            sink_.type_key(c);
        }
        return;
    case State::brace:
        if (c == u'{') {
            state_ = State::plain;
            sink_.type_key(u'{');
            return;
        }
        // This unit already belongs to the name, so it falls through to be handled there; "{}"
        // thus becomes a token with an empty name, which end_bare_token refuses.
        name_.clear();
        state_ = State::name;
        [[fallthrough]];
    case State::name:
        // A token's name runs to its first ":" or "}", whichever comes first.
        if (c == u'}') {
            end_bare_token();
        } else if (c == u':') {
            begin_argument();
        } else {
            name_ += c;
        }
        return;
    case State::argument:
        if (c == u'}') {
            end_argument();
        } else {
            argument_ += c;
        }
        return;
    case State::text:
        if (c == u'}') {
            state_ = State::plain;
            if (paste_) {
                // {paste:T} is the text put on the clipboard, then Ctrl+V.
                sink_.take(SetClipboard{std::move(text_)});
                sink_.type_key(ctrl_v);
            } else {
                sink_.take(SetText{std::move(text_)});
            }
            // A moved-from string has no guaranteed content, so it is emptied explicitly.
            text_.clear();
        } else if (c == u'\\') {
            state_ = State::text_escape;
        } else {
            text_ += c;
        }
        return;
    case State::text_escape:
        if (c == u'}' || c == u'\\') {
            // Remembered because an escaped "}" changes which message an unfinished or badly
            // escaped text gets.
            escaped_close_ = escaped_close_ || c == u'}';
            text_ += c;
            state_ = State::text;
        } else {
            fail_once_closed(std::string("in ") + (paste_ ? "{paste:T}" : "{text:T}") +
                             " only \\} and \\\\ are escapes");
        }
        return;
    case State::closing:
        if (c == u'}') {
            state_ = State::failed;
        }
        return;
    case State::failed:
        return;
    }
}

void Parser::end_bare_token() {
    // The clipboard keys, as typed: Ctrl+C, Ctrl+X, Ctrl+V.
    state_ = State::plain;
    if (name_ == u"copy") {
        sink_.type_key(ctrl_c);
    } else if (name_ == u"cut") {
        sink_.type_key(ctrl_x);
    } else if (name_ == u"paste") {
        sink_.type_key(ctrl_v);
    } else {
        fail("unknown token '{" + shown(name_) + "}'");
    }
}

void Parser::begin_argument() {
    // These two are kept out of takes_argument because their text has escapes and needs its own
    // states. Here paste means {paste:T}; a bare {paste} goes through end_bare_token and leaves
    // the clipboard's text alone.
    if (name_ == u"text" || name_ == u"paste") {
        paste_ = name_ == u"paste";
        escaped_close_ = false;
        text_.clear();
        state_ = State::text;
    } else if (takes_argument(name_)) {
        argument_.clear();
        state_ = State::argument;
    } else {
        fail_once_closed("unknown token '{" + shown(name_) + ":'");
    }
}

void Parser::end_argument() {
    // The argument is checked only once its "}" has come, so "{key:x" is an unterminated token,
    // not a bad code.
    auto step = argument_token(name_, argument_);
    if (auto* error = std::get_if<ScriptError>(&step)) {
        fail(std::move(error->what));
        return;
    }
    state_ = State::plain;
    sink_.take(std::get<Step>(std::move(step)));
}

void Parser::fail(std::string what) {
    error_ = std::move(what);
    state_ = State::failed;
}

void Parser::fail_once_closed(std::string what) {
    // Only a "}" later in the script makes it this error; without one the token is
    // unterminated. An escaped "}" already seen in the text counts.
    error_ = std::move(what);
    // In "{text:a\}b\n" the bad escape follows an escaped "}", so the error is final at once; in
    // "{text:a\n" (a backslash and an n) it waits for a "}". Testing state_ keeps a flag left over
    // from an earlier token from counting when begin_argument calls this.
    state_ = (state_ == State::text_escape && escaped_close_) ? State::failed : State::closing;
}

std::string Parser::unterminated() const {
    return "unterminated token at column " + std::to_string(token_start_ + 1);
}

std::optional<ScriptError> Parser::finish() {
    const char* const token = paste_ ? "{paste:T}" : "{text:T}";
    switch (state_) {
    case State::plain:
        return std::nullopt;
    case State::text:
        // "{text:a\}" ends here with the flag set and names the token; "{text:a" gives the column
        // instead.
        if (escaped_close_) {
            return ScriptError{"unterminated " + std::string(token)};
        }
        return ScriptError{unterminated()};
    case State::text_escape:
        // A "\" last: not an escape.
        if (escaped_close_) {
            return ScriptError{"in " + std::string(token) + " only \\} and \\\\ are escapes"};
        }
        return ScriptError{unterminated()};
    case State::failed:
        return ScriptError{error_};
    // No "}" has closed the token in these states. For closing, that means the error held in
    // error_ is passed over for the unterminated one.
    case State::brace:
    case State::name:
    case State::argument:
    case State::closing:
        break;
    }
    return ScriptError{unterminated()};
}

std::variant<std::vector<Step>, ScriptError> parse(std::u16string_view text) {
    Collect collect;
    Parser parser(collect);
    for (const char16_t unit : text) {
        parser.feed(unit);
        if (parser.failed()) {
            // Only the message is left to decide: no more steps.
            collect.steps.clear();
        }
    }
    if (auto error = parser.finish()) {
        return *std::move(error);
    }
    // steps is a member, not a local variable, so a plain return would copy the whole vector.
    return std::move(collect.steps);
}

// The chain has no final else: a new alternative in Step compiles without a branch here and would
// do nothing.
void run_step(HeadlessCalculator& calculator, const Step& step) {
    if (const auto* key = std::get_if<TypeKey>(&step)) {
        calculator.key(key->code);
    } else if (const auto* click = std::get_if<ClickButton>(&step)) {
        calculator.click(click->name);
    } else if (const auto* text = std::get_if<SetText>(&step)) {
        calculator.set_display(text->text);
    } else if (const auto* sep = std::get_if<SetSeparator>(&step)) {
        rtl::set_decimal_separator(sep->separator);
    } else if (const auto* clip = std::get_if<SetClipboard>(&step)) {
        calculator.clipboard().set_text(clip->text);
    } else if (const auto* selection = std::get_if<SelectText>(&step)) {
        calculator.form().edtvalor->select(selection->start, selection->length);
    }
}

Outcome outcome_of(const HeadlessCalculator& calculator) {
    const TQuantora& form = calculator.form();
    // The order must follow Outcome's fields. display and operador have the same type, so swapping
    // them would still compile.
    return Outcome{calculator.display(), form.estado_operador(),
                   form.estado_numero(), form.estado_concatenar(),
                   calculator.boxes(),   calculator.clipboard().content};
}

Outcome run(const std::vector<Step>& steps) {
    HeadlessCalculator calculator;
    for (const Step& step : steps) {
        run_step(calculator, step);
    }
    return outcome_of(calculator);
}

std::variant<Outcome, ScriptError> run_script(std::u16string_view text) {
    // The whole script is parsed before the first step runs, so a malformed one never touches a
    // calculator, unlike a sink that runs steps as they arrive.
    auto parsed = parse(text);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        return *error;
    }
    return run(std::get<std::vector<Step>>(parsed));
}

} // namespace script
