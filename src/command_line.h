// The Linux program's command line: nothing opens the window; --help (-h) and --version print to
// standard output; anything else is refused with a one-line usage on standard error. GTK's own
// options (--display and the like) are not taken: the environment chooses the display.
#pragma once

#include <optional>

namespace command_line {

// Answers the command line when it asks for something other than the window: prints what it
// asks for and returns the exit status (0 for --help and --version, 2 for anything unknown).
// Returns nothing when there are no arguments: then the caller opens the window. An offending
// argument is echoed with its control characters replaced, so it cannot drive the terminal.
std::optional<int> answer(int argc, const char* const* argv);

// Says on standard error that no display could be opened, naming the variables that choose it.
// Returns the exit status for that case (1).
int report_no_display();

} // namespace command_line
