/*
 * Turns the program's arguments into either an exit status or the go-ahead to open the window. The
 * caller runs answer first and goes on only when it returns nothing; report_no_display serves the
 * later case, a start-up that failed. No help or version text is written until the loop has passed
 * every argument, so one unknown word refuses the whole line, even after --help.
 */
#include "command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace command_line {
namespace {

constexpr std::string_view usage = "usage: quantora [--help | --version]";

constexpr std::string_view help =
    "Usage: quantora [--help | --version]\n"
    "Quantora, a calculator that adds, subtracts, multiplies and divides, exactly, from left\n"
    "to right. Without an option it opens its window on the display that WAYLAND_DISPLAY or\n"
    "DISPLAY names.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when the window is closed and after --help or --version; 1 when no\n"
    "display can be opened or the output cannot be written; 2 for an unknown option or\n"
    "argument.\n";

// Bytes below a space and DEL shown as '?': an argument must not reach the terminal as codes.
std::string printable(std::string_view argument) {
    std::string shown(argument);
    for (char& c : shown) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as below 0x20 and turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

} // namespace

std::optional<int> answer(int argc, const char* const* argv) {
    if (argc <= 1) {
        return std::nullopt;
    }
    bool want_help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // Only noted, since a later argument may still be unknown. Help wins over version in
            // either order.
            want_help = true;
        } else if (argument != "--version") {
            const char* kind = argument.starts_with('-') ? "option" : "argument";
            std::fprintf(stderr, "quantora: unknown %s '%s'; %.*s\n", kind,
                         printable(argument).c_str(), static_cast<int>(usage.size()), usage.data());
            return 2;
        }
    }
    if (want_help) {
        std::fwrite(help.data(), 1, help.size(), stdout);
    } else {
        std::printf("quantora %s\n", QUANTORA_VERSION_TEXT);
    }
    // Output is buffered, so a full disk may show only at this flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int report_no_display() {
    std::fputs("quantora: cannot open a display: neither WAYLAND_DISPLAY nor DISPLAY names a "
               "display server that answers\n",
               stderr);
    return 1;
}

} // namespace command_line
