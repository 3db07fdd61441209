// The page's recordings, as `quendar --record` and `--play` are the window's:
// every game played in the page is recorded from its start, so that the
// player can save it at any moment; a recording opened in the page is shown
// in a fresh page instead of a game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "frontend.h"
#include "record.h"

namespace quendar::web {

class Recording {
public:
    // Milliseconds on the page's clock.
    using Clock = std::function<std::int64_t()>;

    // Before Game::Create: shows the recording the page was opened to show,
    // if any, else records the game from here on.
    void Begin(Game& game, Clock clock);

    // Whether a recording is shown instead of a game: the player's input
    // and the page's own timers stay out of it.
    bool Watching() const { return player_.has_value(); }
    // When the next command of the recording shown is due, on the page's
    // clock; nothing once it has ended or stopped.
    std::optional<std::int64_t> DueAt() const;
    // Runs that command; `dismiss` closes the top box. A command that opens
    // a box runs the next ones beneath it, through the box's own loop.
    void PlayNext(const std::function<void()>& dismiss);

    // A write through the test hooks, which the game does not see as input:
    // recorded all the same, so that the recording still replays.
    void Wrote(const Command& set);
    // The recording's last lines as it would end now: the lines not yet
    // handed out and a check of the state now. The game is recorded on.
    std::string Closing();

private:
    void Ended();
    void Stop(const std::string& why);

    Clock clock_;
    std::int64_t start_ = 0;  // the page's clock when the game began
    std::optional<Recorder> recorder_;
    std::string* closing_ = nullptr;  // where lines go while a closing is made
    std::optional<Player> player_;
    bool over_ = false;  // the recording shown has ended or stopped
};

// Why a recording cannot be shown: "line N: reason" for its first bad line,
// or nothing when every line reads.
std::optional<std::string> Damage(std::string text);

}  // namespace quendar::web
