// `Game`: the rules (`TForm1`) with what they ask of their surroundings,
// given once for every front-end: random numbers, the box and its bound, the
// hidden pointer, the timers' clock. Input comes in through here, where the
// routing rule and "no input while a box is open" are applied, once.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form.h"
#include "platform.h"
#include "rng.h"
#include "script.h"

namespace quendar {

// The most message boxes open at once. Endings left alone keep opening boxes
// over the open ones; past this many the memory and stack they hold would
// grow without end. At the bound an ending does all but open its box.
inline constexpr int kMaxOpenMessages = 32;

// The five timers' loop: when each is due, and which runs next. Times are
// in milliseconds on the platform's clock.
class TimerClock {
public:
    // What a timer due long ago does. `CatchUp` runs every period it missed,
    // as the replay's exact clock does; `Skip` goes on a period from now,
    // for a live clock that a sleeping machine or hidden page held back.
    enum class Late { CatchUp, Skip };

    // The timers the form has on start their first period at `now`.
    TimerClock(const TForm1& form, std::int64_t now, Late late);

    void Switched(TimerId timer, bool enabled, std::int64_t now);
    bool Running(TimerId timer) const { return on_[IndexOf(timer)]; }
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

// Sees what the game takes in, in order, as script commands: every input
// that reached the game, every tick, the seed drawn at start-up, every box
// opened and dismissed. A recording is this stream written down.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void Took(const Command& command) = 0;
    // Every ending, before its box opens; at the bound no box follows.
    virtual void Ended(std::string_view text) = 0;
    virtual void BoxOpened() = 0;
    virtual void BoxClosed() = 0;
};

class Game final : private Services {
public:
    Game(Platform& platform, TimerClock::Late late);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The window's creation handler: seeds, hides the pointer, fills the bar.
    void Create();

    // Input, as the platform delivers it; each says whether it reached the
    // game. None does while a box is open; a pointer event only over the
    // window's bare client area.
    bool KeyDown(std::uint16_t code);
    bool PointerDown(std::int32_t x, std::int32_t y);
    bool PointerMove(std::int32_t x, std::int32_t y);
    // A timer's tick: runs its handler.
    void Tick(TimerId timer);

    // Carries out a command that needs no clock: the input and ticks above,
    // and seed, random and set. Returns false for the clock's and the boxes'
    // own commands (advance, hold, at, dismiss, expect).
    bool Apply(const Command& command);

    int OpenBoxes() const { return openBoxes_; }
    const TForm1& Form() const { return form_; }
    // For tests and tools that set up a scene.
    TForm1& Form() { return form_; }
    const TimerClock& Clock() const { return clock_; }
    TimerClock& Clock() { return clock_; }

    // Keeps the texts of the endings for TakeMessages; a live game keeps
    // none.
    void KeepMessages() { keepMessages_ = true; }
    // The texts of the endings since the last call, boxes opened or not.
    std::vector<std::string> TakeMessages();
    // The same, left in place.
    const std::vector<std::string>& Messages() const { return messages_; }

    void SetObserver(Observer* observer) { observer_ = observer; }

private:
    // Services
    void ShowMessage(std::string_view text) override;
    void Randomize() override;
    std::int32_t Random(std::int32_t range) override;
    void SetScreenCursor(int shape) override;
    void TimerSwitched(TimerId timer, bool enabled) override;

    bool PointerReaches(std::int32_t x, std::int32_t y) const;
    void Took(const Command& command) {
        if (observer_) observer_->Took(command);
    }

    Platform& platform_;
    Observer* observer_ = nullptr;
    Rng rng_;
    std::deque<std::int32_t> forced_;  // results for the next random draws
    int openBoxes_ = 0;
    bool keepMessages_ = false;
    std::vector<std::string> messages_;
    TForm1 form_;        // after the members its timers report to
    TimerClock clock_;   // after the form it starts from
};

}  // namespace quendar
