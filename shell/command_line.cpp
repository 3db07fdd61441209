#include "command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace quendar {

namespace {

constexpr std::string_view kHelp =
    "Usage: quendar [--help | --version]\n"
    "\n"
    "A small arcade game. Steer the paddle with the pointer or the Left and\n"
    "Right keys, launch the ball with Enter or a click, and bounce it into the\n"
    "skull that wanders about the window. Thirty-seven hits win.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Without arguments it opens the game's window. See quendar(6).\n";

constexpr std::string_view kVersion =
    "quendar " QUENDAR_VERSION "\n"
    "Copyright (c) 2026 the Quendar developers\n"
    "Released under the MIT licence.\n";

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The argument as one printable line, however odd it is.
std::string Quoted(std::string_view argument) {
    std::string out = "'";
    for (const char c : argument) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out + "'";
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, char** argv) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1];
    if (argc == 2 && first == "--help") {
        Print(stdout, kHelp);
        return 0;
    }
    if (argc == 2 && first == "--version") {
        Print(stdout, kVersion);
        return 0;
    }
    const bool known = first == "--help" || first == "--version";
    Print(stderr, "quendar: unexpected argument " + Quoted(known ? argv[2] : first) +
                      " (see quendar --help)\n");
    return 2;
}

}  // namespace quendar
