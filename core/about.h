// What the game's window says of itself on its command line, the same on
// every system.
#pragma once

#include <string_view>

namespace quendar {

inline constexpr std::string_view kGameHelp =
    "Usage: quendar [--help | --version | --record FILE | --play FILE]\n"
    "\n"
    "A small arcade game. Steer the paddle with the pointer or the Left and\n"
    "Right keys, launch the ball with Enter or a click, and bounce it into the\n"
    "skull that wanders about the window. Thirty-seven hits win.\n"
    "\n"
    "  --record FILE  play, and write the game to FILE as it is played; FILE\n"
    "                 must not exist yet. quendar-replay FILE checks it.\n"
    "  --play FILE    show a recording in the window at its own pace\n"
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Without arguments it opens the game's window. See quendar(6).\n";

}  // namespace quendar
