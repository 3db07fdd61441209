/*
 * Turns a program's arguments into one CommandLine that says what to do, and lays out the help
 * text. ReadCommandLine deals with help and version first, then splits by program, and returns
 * what one of the small builders above it has made. A bare file goes through DesktopFile, which
 * has PathOfUri turn a URI into a path. Asking for help only yields Do::Help; the words come from
 * HelpText, which lists rows and has Render place them.
 */
#include "command_line.h"

#include "texts.h"

namespace quendar {

namespace {

std::string_view NameOf(Program program) {
    return program == Program::Game ? "quendar" : "quendar-replay";
}

// On POSIX systems "/?" is no option, so it falls through and is read as a file name.
bool IsHelp(std::string_view arg, System system) {
    return arg == "--help" || (system == System::Windows && arg == "/?");
}

CommandLine Refuse(std::string text) {
    CommandLine line;
    line.what = CommandLine::Do::Refuse;
    line.text = std::move(text);
    return line;
}

CommandLine Unexpected(Program program, std::string_view arg) {
    return Refuse("unexpected argument " + Quoted(arg) + " (see " + std::string(NameOf(program)) +
                  " --help)");
}

CommandLine Doing(CommandLine::Do what, std::string file = {}) {
    CommandLine line;
    line.what = what;
    line.file = std::move(file);
    return line;
}

bool LooksLikeUri(std::string_view arg) {
    const std::size_t colon = arg.find("://");
    return colon != std::string_view::npos && colon > 1 &&
           arg.find_first_not_of("abcdefghijklmnopqrstuvwxyz+-.") == colon;
}

// A file to show, as a desktop hands it: a path, or a file:// URI.
CommandLine DesktopFile(Program program, std::string_view arg) {
    CommandLine line = Doing(CommandLine::Do::Show, std::string(arg));
    line.fromDesktop = true;
    if (LooksLikeUri(arg) && !PathOfUri(arg, line.file))
        return Refuse("cannot open " + Quoted(arg) + ": only a local file:// address is a file (see " +
                      std::string(NameOf(program)) + " --help)");
    return line;
}

}  // namespace

bool PathOfUri(std::string_view uri, std::string& path) {
    constexpr std::string_view kScheme = "file://";
    if (!uri.starts_with(kScheme)) return false;
    uri.remove_prefix(kScheme.size());
    // file:///path or file://localhost/path; another host is not ours.
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return false;
    // The slash itself stays, so the path starts at the root.
    uri.remove_prefix(slash);
    path.clear();
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '?' || uri[i] == '#') break;
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        // Both digits must be there before they are looked at: in "/%4" the escape starts at 1,
        // and 1 + 2 reaches the size of 3, so it is refused.
        if (i + 2 >= uri.size() || hex(uri[i + 1]) < 0 || hex(uri[i + 2]) < 0) return false;
        // %41 gives 4 * 16 + 1 = 65, an "A". A byte above 127 is added as it is, so a UTF-8
        // character comes together from several escapes.
        const char c = static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
        if (c == '\0') return false;
        path += c;
        // Past the two digits; the loop's own step does the rest. What was decoded is not read
        // again, so "%2541" gives "%41".
        i += 2;
    }
    return true;
}

CommandLine ReadCommandLine(Program program, System system, const std::vector<std::string>& args) {
    using Do = CommandLine::Do;
    const std::string name(NameOf(program));
    if (args.empty()) return Doing(program == Program::Game ? Do::Play : Do::Replay, "-");
    const std::string_view first = args[0];
    if (IsHelp(first, system) || first == "--version") {
        if (args.size() > 1) return Unexpected(program, args[1]);
        return Doing(first == "--version" ? Do::Version : Do::Help);
    }
    if (program == Program::Replay) {
        if (args.size() > 1) return Unexpected(program, args[1]);
        if (first.starts_with("-") && first != "-") return Unexpected(program, first);
        return Doing(Do::Replay, args[0]);
    }
    if (first == "--record" || first == "--play") {
        if (args.size() < 2 || args[1].empty())
            return Refuse(std::string(first) + " needs a FILE (see " + name + " --help)");
        if (args.size() > 2) return Unexpected(program, args[2]);
        return Doing(first == "--record" ? Do::Record : Do::Show, args[1]);
    }
    // A file as a file manager passes it: a path or a URI, never an option.
    if (args.size() == 1 && !first.empty() && !first.starts_with("-")) return DesktopFile(program, first);
    // What is left is an unknown option, an empty argument, or a file with more behind it; in each
    // case the first argument is the one named.
    return Unexpected(program, first);
}

namespace {

// A line of help: a paragraph of text, or an option (or status) beside what
// it does.
struct Row {
    std::string_view term;  // empty for a paragraph
    std::string_view text;
};

constexpr int kColumns = 79;
// Counts the two spaces before a term. One more space follows, so descriptions start after 18
// columns and have 79 - 17 - 1 = 61 for themselves.
constexpr int kTermWidth = 17;

// `text` wrapped to lines of at most `width`, each after `indent`; the first
// line's indent is the caller's.
std::string Wrap(std::string_view text, int width, std::string_view indent) {
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the space between. At a width of 61, a line of 55 takes a word of 5 but not one
        // of 6. A word longer than the width gets its own line, and the test for an empty line
        // keeps a blank one from going out before it.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            out += line + '\n' + std::string(indent);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        at = end + 1;
    }
    return out + line + '\n';
}

// Spacing follows from what `out` ends with: most paragraphs leave an empty line behind them, a
// row only its newline. The empty line after the last paragraph is taken off at the end.
std::string Render(const std::vector<Row>& rows, HelpLayout layout) {
    std::string out;
    for (const Row& row : rows) {
        // A paragraph apart from what is around it, but for a heading (it
        // ends in a colon) right above its rows.
        if (row.term.empty()) {
            if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
            out += layout == HelpLayout::Box ? std::string(row.text) + '\n'
                                             : Wrap(row.text, kColumns, "");
            if (!row.text.ends_with(':')) out += '\n';
            continue;
        }
        if (layout == HelpLayout::Box) {
            out += std::string(row.term) + "   " + std::string(row.text) + '\n';
            continue;
        }
        std::string term = "  " + std::string(row.term);
        // A term that just fills the column still gets one space; a longer one has a line to
        // itself, with its description starting below. "--record FILE" takes 2 + 13 = 15 and is
        // padded with 3.
        if (static_cast<int>(term.size()) > kTermWidth)
            out += term + '\n' + std::string(kTermWidth + 1, ' ');
        else
            out += term + std::string(kTermWidth + 1 - term.size(), ' ');
        out += Wrap(row.text, kColumns - kTermWidth - 1, std::string(kTermWidth + 1, ' '));
    }
    while (out.ends_with("\n\n")) out.pop_back();
    return out;
}

}  // namespace

// The system changes only how the help option is spelled and where the manual is said to be. The
// rows hold views, so their texts must outlive them; all of them are literals.
std::string HelpText(Program program, System system, HelpLayout layout) {
    const bool windows = system == System::Windows;
    const std::string_view help = windows ? "--help, /?" : "--help";
    const std::string_view manual = windows ? "See README.txt beside the program for the rest."
                                  : program == Program::Game ? "See quendar(6) for the rest."
                                                             : "See quendar-replay(6) for the script language and the output.";
    std::vector<Row> rows;
    if (program == Program::Game) {
        rows = {
            {"", "Usage: quendar [--record FILE | --play FILE | FILE]"},
            {"", "A small arcade game. Steer the paddle with the pointer or the Left and Right "
                 "keys, launch the ball with Enter or a click, and bounce it into the skull that "
                 "wanders about the window. Thirty-seven hits win."},
            {"--record FILE", "play, and write the game to FILE as it is played; FILE must not "
                              "exist yet. quendar-replay FILE checks it."},
            {"--play FILE", "show a recording in the window at its own pace, once it is checked "
                            "whole; - reads it from standard input"},
            {"FILE", "the same as --play FILE, as a file manager opens a recording (a file:// "
                     "address too)"},
            {help, "print this text and exit"},
            {"--version", "print the version and exit"},
            {"", "Exit status:"},
            {"0", "played, or the recording shown to its end"},
            {"1", "no display, or the display went away"},
            {"2", "a bad argument, or a file that cannot be used"},
            {"3", "a recording that plays otherwise here: a check failed"},
            {"4", "a recording that could not be written whole; it keeps the lines written"},
            {"128+N", "ended by signal N, the recording closed as the window closes it"},
            {"", manual},
        };
    } else {
        rows = {
            {"", "Usage: quendar-replay [FILE]"},
            {"", "Plays a script of commands against the game on a virtual clock, read from FILE "
                 "or, without one or with -, from standard input, and prints the game's state as "
                 "one line of JSON after start-up and after every command. A recording made by "
                 "quendar --record is such a script; it checks itself as it goes."},
            {help, "print this text and exit"},
            {"--version", "print the version and exit"},
            {"", "Exit status:"},
            {"0", "the script ran to its end"},
            {"2", "a line that cannot be carried out, or input that cannot be read"},
            {"3", "a check that does not hold: the recording plays otherwise here"},
            {"4", "the output could not be written whole"},
            {"", manual},
        };
    }
    return Render(rows, layout);
}

}  // namespace quendar
