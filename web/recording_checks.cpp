// The one place the page catches the player's refusals, built with exception
// cleanups. The refusals are thrown before or after a command runs, never
// through a box it opened: the box's loop runs the commands after it from a
// nested call of PlayNext, which catches its own. The player itself is built
// to catch only in reading ahead, so that no JavaScript frame (invoke_*) but
// the one call below stands between the page's loop and a box it waits in.
#include "recording.h"

#include <utility>

namespace quendar::web {

void Recording::PlayNext(const std::function<void()>& dismiss) {
    try {
        player_->RunNext(dismiss);
    } catch (const BadInput& e) {
        return Stop(e.what());
    } catch (const Mismatch& e) {
        return Stop(e.what());
    }
    if (!player_->NextAt()) Ended();
}

std::optional<std::string> Damage(std::string text) {
    Playback check(std::move(text));
    try {
        while (check.Next()) {
        }
    } catch (const BadInput& e) {
        return "line " + std::to_string(check.Line()) + ": " + e.what();
    }
    return std::nullopt;
}

}  // namespace quendar::web
