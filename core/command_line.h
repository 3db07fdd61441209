// The programs' command lines, read the same on every system: the options,
// their checks, and the help and version texts. A platform only shows what
// comes out (a terminal, a box).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendar {

enum class Program { Game, Replay };
enum class System { Posix, Windows };

struct CommandLine {
    enum class Do {
        Play,     // the game in its window
        Record,   // the game, written to `file` as it is played
        Show,     // the recording in `file` shown in the window
        Replay,   // quendar-replay: the script in `file` run headless
        Help,
        Version,
        Refuse,   // `text` says what is wrong
    };
    Do what = Do::Play;
    // The recording or script, as a UTF-8 path; "-" is standard input.
    std::string file;
    // A bare file or file:// URI, as a desktop hands a file it opens: its
    // errors are shown in a box where there is no terminal to read them.
    bool fromDesktop = false;
    std::string text;
};

// `args` are the arguments after the program's name, as UTF-8. On Windows
// "/?" asks for the help too.
CommandLine ReadCommandLine(Program program, System system, const std::vector<std::string>& args);

// The help, wrapped for a terminal of 80 columns, or in paragraphs for a box
// that wraps text itself.
enum class HelpLayout { Terminal, Box };
std::string HelpText(Program program, System system, HelpLayout layout);

// The path a file:// URI names, its %XX escapes undone; nothing for a URI of
// another scheme or host, or with a NUL in it.
bool PathOfUri(std::string_view uri, std::string& path);

}  // namespace quendar
