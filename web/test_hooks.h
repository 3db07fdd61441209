// The tests' way to the game's values: by the names the script language's
// `set` command takes, so the page writes and reads exactly what a replay
// may set.
#pragma once

#include <optional>
#include <string_view>

#include "game.h"

namespace quendar::web {

// `set NAME VALUE` as the script language reads it; nothing for a name or
// value it refuses.
std::optional<Command> SetCommand(std::string_view name, int value);

// The value `set NAME` would write, as it is now; nothing for a name `set`
// refuses.
std::optional<int> ValueOf(const Game& game, std::string_view name);

}  // namespace quendar::web
