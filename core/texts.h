// What the programs say to a player, and with what status they end: every
// message, title and exit status, once for the window, the Windows window,
// the page and the replay tool. A front-end only shows them (a terminal, a
// box, the page).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quendar {

// The exit statuses, each with one meaning, the same for every program.
enum class Exit : int {
    Ok = 0,           // played, or a recording shown or replayed to its end
    NoDisplay = 1,    // no display to open, or the display went away
    BadInput = 2,     // a bad argument, or a file or script that cannot be used
    Mismatch = 3,     // a recording's check did not hold: it plays otherwise here
    WriteFailed = 4,  // a recording or the output could not be written whole
};
constexpr int StatusOf(Exit exit) { return static_cast<int>(exit); }
// A signal that ends a game ends it as closing its window does, with this
// plus the signal's number, as a shell reports it.
inline constexpr int kSignalStatusBase = 128;

// The statuses as a program's help lists them.
extern const std::string_view kExitStatusHelp;

// Text from a file, a line or an argument, made safe to show anywhere: a
// control byte (a terminal's escape sequences among them), a byte that is not
// UTF-8, and a character that shows nothing or turns the text around (a
// byte-order mark, say) are written as escapes: \n, \t, \x1b, \u{feff}.
// A backslash is doubled, so every escape reads one way.
std::string Printable(std::string_view text);
// The same, in single quotes.
std::string Quoted(std::string_view text);

// The version every program and recording names.
extern const std::string_view kVersion;
// "quendar 2.0" and the copyright lines, for --version.
std::string VersionText(std::string_view program);

// The window's title: the caption, and what a recording being shown has
// come to.
std::string PlayingTitle(std::string_view file);
std::string EndedTitle();
std::string StoppedTitle(long line);

namespace says {
// A file of a recording or script, and where in it something went wrong.
std::string AtLine(std::string_view file, long line, std::string_view what);
std::string CannotRead(std::string_view file, std::string_view why);
std::string CannotCreate(std::string_view file, std::string_view why);
std::string Exists(std::string_view file);
// A recording stopped by a write error, with how many of its lines it keeps.
std::string CannotWrite(std::string_view file, std::string_view why, long linesKept);
std::string CannotWriteOutput(std::string_view why);
std::string CannotOpenDisplay(std::string_view display);
std::string LostDisplay(std::string_view display);
}  // namespace says

}  // namespace quendar
