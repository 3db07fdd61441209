// SIGTERM, SIGINT and SIGHUP end the game as closing its window does: the
// recording gets its closing check and goes out whole. The signal only
// writes its number down; the event loop does the rest.
#pragma once

#include <functional>

namespace quendar {

// From now on those signals run `close` with the signal's number, from the
// application's event loop.
void CloseOnSignals(std::function<void(int)> close);

}  // namespace quendar
