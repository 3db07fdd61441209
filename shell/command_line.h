// The game's command line, read before Qt starts so that --help, --version
// and a bad recording answer without a display.
#pragma once

#include <cstdio>
#include <string>
#include <variant>

namespace quendar {

// What to do besides playing.
struct Options {
    std::FILE* recordTo = nullptr;  // --record: a new file, open for writing
    std::string recording;          // --play: the recording's text, checked
    bool play = false;
    std::string file;               // the file of either, as given
};

// Prints the help or the version, or one line about an argument it does not
// take or a file it cannot use, and returns the status to exit with; else
// the options to open the window with.
std::variant<int, Options> HandleCommandLine(int argc, char** argv);

}  // namespace quendar
