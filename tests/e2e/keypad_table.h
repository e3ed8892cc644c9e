// The window's children as the test clients know them, read from tests/e2e/keypad.tsv (its
// text built into the programs as keypad_tsv, so that a client under Wine needs no path to
// it). Plain C++: the Win32 clients and the native tests share it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "keypad_tsv.h"

namespace keypad_table {

struct Row {
    std::string caption; // empty for the display
    int left = 0, top = 0, width = 0, height = 0;
    std::string control;  // the control's name in the layout
    std::string shortcut; // as announced; empty for none
    std::string spoken;   // the name it is read by
};

// The rows in reading order; std::runtime_error for a line that is not eight fields.
inline std::vector<Row> parse(std::string_view text) {
    std::vector<Row> rows;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == '\t') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        if (fields.size() != 8) {
            throw std::runtime_error("keypad.tsv: not eight fields in '" + std::string(line) + "'");
        }
        auto number = [&](const std::string& field) {
            std::size_t used = 0;
            const int value = std::stoi(field, &used);
            if (used != field.size()) {
                throw std::runtime_error("keypad.tsv: not a number: '" + field + "'");
            }
            return value;
        };
        rows.push_back({fields[0], number(fields[1]), number(fields[2]), number(fields[3]),
                        number(fields[4]), fields[5], fields[6], fields[7]});
    }
    return rows;
}

inline const std::vector<Row>& rows() {
    static const std::vector<Row> table = parse(keypad_tsv);
    return table;
}

} // namespace keypad_table
