// How a program that opened the game's window ends on Wayland.
#pragma once

namespace quendar {

// On Wayland, ends the process at once with `status`, without Qt's teardown
// of the connection, after the leak check that exit would have made under
// the sanitizers; on any other platform, returns. For after the last window
// is gone.
void EndOnWayland(int status);

}  // namespace quendar
