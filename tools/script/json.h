// The scripted tool's output: one JSON object per script.
#pragma once

#include <string>
#include <string_view>

#include "script.h"

namespace script {

// Where JSON text goes, piece by piece.
class JsonOut {
  public:
    virtual void write(std::string_view piece) = 0;

  protected:
    ~JsonOut() = default;
};

std::string to_json(const Outcome& outcome);
std::string to_json(const ScriptError& error);
// The same text as to_json(outcome_of(calculator)), written in pieces of a bounded size: no
// copy of the display is made, however long it is.
void write_json(JsonOut& out, const HeadlessCalculator& calculator);

// A JSON string literal; lone surrogates are kept as \u escapes.
std::string json_string(std::u16string_view text);

} // namespace script
