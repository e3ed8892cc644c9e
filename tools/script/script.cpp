/*
 * Turns a key script into a list of steps and plays them on a calculator. Parser makes a single
 * pass over the text with one position, i_, which its methods move forward as they consume
 * characters; the first error ends the parse and discards the steps gathered so far. run then
 * applies the steps in order to one HeadlessCalculator and copies its final state into an Outcome.
 */
#include "script.h"

#include <algorithm>

#include "rtl/decimal_separator.h"
#include "rtl/text.h"

namespace script {
namespace {

// Checked while parsing, so a wrong name becomes a ScriptError instead of an exception from
// HeadlessCalculator::click in the middle of a run.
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

// Holds only a view, so the script text must outlive the parser. One instance parses once, as i_
// is never reset.
class Parser {
  public:
    explicit Parser(std::u16string_view script) : s_(script) {}

    std::variant<std::vector<Step>, ScriptError> parse() {
        std::vector<Step> steps;
        while (i_ < s_.size()) {
            const char16_t c = s_[i_++];
            if (c != u'{') {
                steps.emplace_back(TypeKey{c});
                continue;
            }
            // A doubled brace types one "{". A lone "}" needs no escape, as outside a token it is
            // an ordinary character.
            if (i_ < s_.size() && s_[i_] == u'{') {
                ++i_;
                steps.emplace_back(TypeKey{u'{'});
                continue;
            }
            auto step = token();
            if (auto* error = std::get_if<ScriptError>(&step)) {
                return *error;
            }
            // {paste:T} is the text put on the clipboard, then Ctrl+V.
            const bool paste = std::holds_alternative<SetClipboard>(std::get<Step>(step));
            // paste is worked out above because this line moves the step's contents away. The
            // clipboard step must come before the Ctrl+V that reads it. A bare {paste} is already
            // a TypeKey and gets no second one.
            steps.push_back(std::get<Step>(std::move(step)));
            if (paste) {
                steps.emplace_back(TypeKey{ctrl_v});
            }
        }
        return steps;
    }

  private:
    // Called with i_ just past the opening brace; on success it leaves i_ just past the closing
    // one.
    std::variant<Step, ScriptError> token() {
        // Index of the opening brace. Columns in messages count UTF-16 units from 1: in "ab{x"
        // start is 2 and the column 3.
        const std::size_t start = i_ - 1;
        const std::size_t colon = s_.find(u':', i_);
        const std::size_t close = s_.find(u'}', i_);
        if (close == std::u16string_view::npos) {
            return ScriptError{"unterminated token at column " + std::to_string(start + 1)};
        }
        // A colon beyond the closing brace belongs to later text, as in "{copy}{key:13}", so this
        // token has no argument.
        if (colon == std::u16string_view::npos || colon > close) {
            // The clipboard keys, as typed: Ctrl+C, Ctrl+X, Ctrl+V.
            const std::u16string_view name = s_.substr(i_, close - i_);
            i_ = close + 1;
            if (name == u"copy") {
                return TypeKey{ctrl_c};
            }
            if (name == u"cut") {
                return TypeKey{ctrl_x};
            }
            if (name == u"paste") {
                return TypeKey{ctrl_v};
            }
            return ScriptError{"unknown token '" + shown(s_.substr(start, close + 1 - start)) +
                               "'"};
        }
        const std::u16string_view name = s_.substr(i_, colon - i_);
        i_ = colon + 1;
        if (name == u"text") {
            // text() finds the closing brace itself, because close may point at an escaped one: in
            // {text:a\}b} it stops at the brace after the backslash.
            auto value = text("{text:T}");
            if (auto* error = std::get_if<ScriptError>(&value)) {
                return *error;
            }
            return SetText{std::get<std::u16string>(std::move(value))};
        }
        if (name == u"paste") {
            auto value = text("{paste:T}");
            if (auto* error = std::get_if<ScriptError>(&value)) {
                return *error;
            }
            return SetClipboard{std::get<std::u16string>(std::move(value))};
        }
        // Arguments of the other tokens have no escapes and end at the first closing brace.
        const std::u16string_view arg = s_.substr(i_, close - i_);
        i_ = close + 1;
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
                return ScriptError{"{sep:X} takes exactly one UTF-16 character, got '" +
                                   shown(arg) + "'"};
            }
            return SetSeparator{arg[0]};
        }
        if (name == u"select") {
            return select(arg);
        }
        return ScriptError{"unknown token '{" + shown(name) + ":'"};
    }

    static std::variant<Step, ScriptError> key(std::u16string_view arg) {
        // The empty test is needed because all_of is true for no characters. Five digits at most
        // keep the sum below within 99999, so it cannot overflow; leading zeros count towards the
        // five.
        if (arg.empty() || arg.size() > 5 || !std::all_of(arg.begin(), arg.end(), [](char16_t c) {
                return c >= u'0' && c <= u'9';
            })) {
            return ScriptError{"{key:N} takes a decimal code from 0 to 65535, got '" + shown(arg) +
                               "'"};
        }
        unsigned code = 0;
        for (char16_t c : arg) {
            code = code * 10 + (c - u'0');
        }
        // Five digits can still exceed one UTF-16 unit: 70000 gets this far and is refused here.
        if (code > 0xFFFF) {
            return ScriptError{"{key:N} takes a decimal code from 0 to 65535, got '" + shown(arg) +
                               "'"};
        }
        return TypeKey{static_cast<char16_t>(code)};
    }

    // Nine digits reach at most 999999999, which fits even a 32-bit size_t. Signs and spaces are
    // refused. On false, value may hold a partial number and must not be used.
    static bool decimal(std::u16string_view digits, std::size_t& value) {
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

    static std::variant<Step, ScriptError> select(std::u16string_view arg) {
        const std::size_t comma = arg.find(u',');
        SelectText selection{0, 0};
        // The missing comma is tested first, so the rest runs only with a real position. A second
        // comma fails as a non-digit: "1,2,3" leaves "2,3" for the length.
        if (comma == std::u16string_view::npos || !decimal(arg.substr(0, comma), selection.start) ||
            !decimal(arg.substr(comma + 1), selection.length)) {
            return ScriptError{
                "{select:START,LEN} takes two decimal numbers of up to 9 digits, got '" +
                shown(arg) + "'"};
        }
        return selection;
    }

    // The text of {text:T} or {paste:T} (token: which one, for the messages), up to its
    // closing brace.
    std::variant<std::u16string, ScriptError> text(std::string_view token) {
        // Braces that open and colons are taken literally here; {text:a\}b} yields a}b.
        std::u16string value;
        while (i_ < s_.size()) {
            const char16_t c = s_[i_++];
            if (c == u'}') {
                return value;
            }
            if (c == u'\\') {
                // A backslash before anything else, or at the very end of the script, is an error
                // rather than a literal backslash.
                if (i_ < s_.size() && (s_[i_] == u'}' || s_[i_] == u'\\')) {
                    value += s_[i_++];
                    continue;
                }
                return ScriptError{"in " + std::string(token) + " only \\} and \\\\ are escapes"};
            }
            value += c;
        }
        return ScriptError{"unterminated " + std::string(token)};
    }

    std::u16string_view s_;
    std::size_t i_ = 0;
};

} // namespace

std::variant<std::vector<Step>, ScriptError> parse(std::u16string_view text) {
    return Parser(text).parse();
}

// Steps share the one calculator, so each sees the display, clipboard and separator left by those
// before it. An empty list gives the state as created.
Outcome run(const std::vector<Step>& steps) {
    HeadlessCalculator calculator;
    for (const Step& step : steps) {
        if (const auto* key = std::get_if<TypeKey>(&step)) {
            calculator.key(key->code);
        } else if (const auto* click = std::get_if<ClickButton>(&step)) {
            calculator.click(click->name);
        } else if (const auto* text = std::get_if<SetText>(&step)) {
            calculator.set_display(text->text);
        } else if (const auto* sep = std::get_if<SetSeparator>(&step)) {
            // Changes the setting outside the calculator; the calculator's ScopedDecimalSeparator
            // undoes it when run returns.
            rtl::set_decimal_separator(sep->separator);
        } else if (const auto* clip = std::get_if<SetClipboard>(&step)) {
            calculator.clipboard().set_text(clip->text);
        } else if (const auto* selection = std::get_if<SelectText>(&step)) {
            calculator.form().edtvalor->select(selection->start, selection->length);
        }
    }
    const TQuantora& form = calculator.form();
    // The values are matched by position, so their order must follow the members of Outcome. They
    // are copied out before the calculator is destroyed.
    return Outcome{calculator.display(), form.estado_operador(),
                   form.estado_numero(), form.estado_concatenar(),
                   calculator.boxes(),   calculator.clipboard().content};
}

std::variant<Outcome, ScriptError> run_script(std::u16string_view text) {
    auto parsed = parse(text);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        return *error;
    }
    return run(std::get<std::vector<Step>>(parsed));
}

} // namespace script
