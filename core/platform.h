// What a front-end gives the game: the one interface that the Qt window, the
// Windows window, the page and the replay engine each implement. Everything
// else (the rules, the timer loop, recording and playing back, the texts) is
// the core's, in `Session` (session.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "form.h"

namespace quendar {

class Platform {
public:
    virtual ~Platform() = default;

    // A modal box captioned with the application's title, showing `text`;
    // returns once it is dismissed, by the player or by CloseNewestBox.
    // Meanwhile the front-end's loop goes on as ever (the session's RunDue
    // when it is due, input passed in), so the game may open another box
    // over this one.
    virtual void ShowMessage(std::string_view text) = 0;
    // Dismisses the newest box, as a recording being shown says. Its
    // ShowMessage returns once the front-end's loop comes back round to it;
    // the session runs nothing more until then.
    virtual void CloseNewestBox() = 0;
    // Hides the pointer over the client areas of the program's windows.
    virtual void HideCursor() = 0;
    // Milliseconds on a steady clock, for the timers and recordings.
    virtual std::int64_t Now() = 0;
    // A seed for the game's random numbers, from the wall clock.
    virtual std::uint32_t ClockSeed() = 0;
    // The window's title, whenever the session changes it.
    virtual void SetTitle(std::string_view title) = 0;
    // Something the player must be told (a recording that stopped, one that
    // could not be written): a line or a few, without "quendar: ".
    virtual void Tell(std::string_view message) = 0;
    // A timer's handler has run.
    virtual void Ticked(TimerId) {}
};

}  // namespace quendar
