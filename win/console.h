// Telling the player something on Windows: on standard output or error where
// they lead somewhere (a terminal, a pipe, a file), else in the console of
// whoever started the program, else in a box.
#pragma once

#include <string_view>

namespace quendar::win {

// Whether Say would print rather than show a box.
bool HasConsole(bool error);
void Say(bool error, std::string_view text);

}  // namespace quendar::win
