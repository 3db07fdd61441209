// The game's command line, read before Qt starts so that --help and
// --version answer without a display.
#pragma once

#include <optional>

namespace quendar {

// Prints the help or the version, or one line about an argument it does not
// take, and returns the status to exit with; returns nothing when there are
// no arguments and the window should open.
std::optional<int> HandleCommandLine(int argc, char** argv);

}  // namespace quendar
