// The scripted tool's output: one JSON object per script.
#pragma once

#include <string>

#include "script.h"

namespace script {

std::string to_json(const Outcome& outcome);
std::string to_json(const ScriptError& error);

// A JSON string literal; lone surrogates are kept as \u escapes.
std::string json_string(std::u16string_view text);

} // namespace script
