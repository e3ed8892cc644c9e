// quantora-script: reads one key script per line on standard input (UTF-8) and writes one
// JSON object per line on standard output. Exit status 0, or 2 when the input could not be
// read whole or a line was not UTF-8.
#include <cstdio>
#include <string_view>

#include "json.h"
#include "line_runner.h"
#include "rtl/x87.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

class StandardOutput final : public script::JsonOut {
  public:
    void write(std::string_view piece) override {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    }
};

} // namespace

int main() {
#ifdef _WIN32
    // Bytes in and out exactly: no CR insertion, no end of file at Ctrl+Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Wine may start the process at 53-bit x87 precision; every result depends on 64.
    rtl::ensure_x87_extended_precision();
    StandardOutput output;
    script::LineRunner runner(output);
    static char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        runner.feed(std::string_view(buffer, got));
    }
    bool readable = runner.all_utf8();
    if (std::ferror(stdin)) {
        readable = false;
    } else {
        runner.finish();
        readable = runner.all_utf8();
    }
    std::fflush(stdout);
    return readable ? 0 : 2;
}
