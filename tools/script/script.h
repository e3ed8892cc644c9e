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

// Parses a whole script before anything runs, so a malformed one runs nothing.
std::variant<std::vector<Step>, ScriptError> parse(std::u16string_view script);

// Runs on a fresh calculator (state as after creation, display "0", decimal separator ",").
// Puts back the process's decimal separator afterwards. {sep:X} sets
// rtl::usable_decimal_separator(X).
Outcome run(const std::vector<Step>& steps);

std::variant<Outcome, ScriptError> run_script(std::u16string_view script);

} // namespace script
