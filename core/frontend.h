// The front-end contract: the one way into the game for every front-end (the
// Qt window, the page, the Windows window, the replay tool).
//
// A front-end gives a `Toolkit` (a box, a hidden pointer, a seed, timers) and
// feeds a `Game` the input the rules read. The routing rule, the bound on
// open boxes and "no input while a box is open" are applied here, once.
// `TimerClock` is the timer loop for front-ends without timers of their own;
// the scene to paint and the pictures are in scene.h and pictures.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "rng.h"
#include "script.h"

namespace quendar {

// The keys the rules read, by their Windows and browser key codes; every
// other key is `Other`.
enum class Key : std::uint16_t { Other = 0, Enter = 13, Left = 37, Right = 39 };

constexpr Key KeyOf(unsigned code) {
    switch (code) {
        case 13: return Key::Enter;
        case 37: return Key::Left;
        case 39: return Key::Right;
        default: return Key::Other;
    }
}

// The most message boxes open at once. Endings left alone keep opening boxes
// over the open ones; past this many the memory and stack they hold would
// grow without end. At the bound an ending does all but open its box.
inline constexpr int kMaxOpenMessages = 32;

// What a platform gives the game.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A modal box captioned with the application's title, showing `text`;
    // returns once dismissed. The timers keep running meanwhile, and the game
    // may open another box over it.
    virtual void ShowMessage(std::string_view text) = 0;
    // Hides the pointer over the program's windows.
    virtual void HideCursor() = 0;
    // A seed for the game's random numbers, from the clock.
    virtual std::uint32_t ClockSeed() = 0;
    // A timer was switched: on starts a fresh period.
    virtual void TimerSwitched(TimerId timer, bool enabled) = 0;
};

// Sees what the game takes in, in order, as script commands: every input
// that reached the game, every tick, the seed drawn at start-up, every box
// opened and dismissed. A recording is this stream written down.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void Took(const Command& command) = 0;
    // Every ending, before its box opens; at the bound no box follows.
    virtual void Ended(std::string_view) {}
    virtual void BoxOpened(std::string_view text) = 0;
    virtual void BoxClosed() = 0;
};

class Game final : private Services {
public:
    explicit Game(Toolkit& toolkit);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The window's creation handler: seeds, hides the pointer, fills the bar.
    void Create();

    // Input, as the platform delivers it; each says whether it reached the
    // game. None does while a box is open; a pointer event only over the
    // window's bare client area.
    bool KeyDown(Key key);
    bool PointerDown(std::int32_t x, std::int32_t y);
    bool PointerMove(std::int32_t x, std::int32_t y);
    // A timer's tick: runs its handler.
    void Tick(TimerId timer);

    // Carries out a command that needs no clock: the input and ticks above,
    // and seed, random and set. Returns false for the clock's and the boxes'
    // own commands, which are the front-end's (advance, hold, at, dismiss,
    // expect).
    bool Apply(const Command& command);

    int OpenBoxes() const { return openBoxes_; }
    const TForm1& Form() const { return form_; }
    // For tests and tools that set up a scene.
    TForm1& Form() { return form_; }

    // Keeps the texts of the endings for TakeMessages; a live game keeps
    // none.
    void KeepMessages() { keepMessages_ = true; }
    // The texts of the endings since the last call, boxes opened or not.
    std::vector<std::string> TakeMessages();
    // The same, left in place.
    const std::vector<std::string>& Messages() const;

    void SetObserver(Observer* observer) { observer_ = observer; }

private:
    // Services
    void ShowMessage(std::string_view text) override;
    void Randomize() override;
    std::int32_t Random(std::int32_t range) override;
    void SetScreenCursor(int shape) override;
    void TimerSwitched(TimerId timer, bool enabled) override;

    bool KeyCode(std::uint16_t code);
    bool PointerReaches(std::int32_t x, std::int32_t y) const;
    void Took(const Command& command) {
        if (observer_) observer_->Took(command);
    }

    Toolkit& toolkit_;
    Observer* observer_ = nullptr;
    Rng rng_;
    std::deque<std::int32_t> forced_;  // results for the next random draws
    int openBoxes_ = 0;
    bool keepMessages_ = false;
    std::vector<std::string> messages_;
    TForm1 form_;  // last: its timers report to the members above
};

// The five timers' loop, for front-ends that keep the time themselves: when
// each is due, and which runs next. Times are in milliseconds on the
// front-end's own clock.
class TimerClock {
public:
    // What a timer due long ago does. `CatchUp` runs every period it missed,
    // as the replay's exact clock does; `Skip` goes on a period from now,
    // for a live clock that a sleeping machine or hidden page held back.
    enum class Late { CatchUp, Skip };

    // The timers the form has on start their first period at `now`.
    TimerClock(const TForm1& form, std::int64_t now, Late late);

    // To be called from Toolkit::TimerSwitched.
    void Switched(TimerId timer, bool enabled, std::int64_t now);
    // The running timer due first (the lower id on a tie), if any.
    std::optional<TimerId> Next() const;
    std::int64_t DueAt(TimerId timer) const { return due_[IndexOf(timer)]; }
    // Takes `timer`'s tick at `now`: its next period is counted.
    void Fired(TimerId timer, std::int64_t now);

private:
    Late late_;
    std::array<bool, kTimerCount> on_{};
    std::array<std::int64_t, kTimerCount> due_{};
};

}  // namespace quendar
