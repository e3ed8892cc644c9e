// quantora-script: reads one key script per line on standard input (UTF-8) and writes one
// JSON object per line on standard output. Exit status 0, or 2 when the input could not be
// read whole or a line was not UTF-8.
#include <cstdio>
#include <string>

#include "json.h"
#include "rtl/text.h"
#include "rtl/x87.h"
#include "script.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void write_line(const std::string& json) {
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
}

bool run_line(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const auto text = rtl::from_utf8(line);
    if (!text) {
        write_line(script::to_json(script::ScriptError{"the line is not valid UTF-8"}));
        return false;
    }
    const auto result = script::run_script(*text);
    if (const auto* outcome = std::get_if<script::Outcome>(&result)) {
        write_line(script::to_json(*outcome));
    } else {
        write_line(script::to_json(std::get<script::ScriptError>(result)));
    }
    return true;
}

} // namespace

int main() {
#ifdef _WIN32
    // Bytes in and out exactly: no CR insertion, no end of file at Ctrl+Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Wine may start the process at 53-bit x87 precision; every result depends on 64.
    rtl::ensure_x87_extended_precision();
    bool readable = true;
    std::string line;
    char buffer[65536];
    bool pending = false;
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                readable = run_line(std::move(line)) && readable;
                line.clear();
                pending = false;
            } else {
                line += buffer[i];
                pending = true;
            }
        }
    }
    if (std::ferror(stdin)) {
        readable = false;
    } else if (pending) {
        readable = run_line(std::move(line)) && readable;
    }
    std::fflush(stdout);
    return readable ? 0 : 2;
}
