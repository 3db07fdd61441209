// The headless replay: a script of commands drives the game on a virtual
// clock, and every command prints the state after it as one line of JSON.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "frontend.h"
#include "script.h"

namespace quendar::replay {

// Where a box held until dismissed gets the lines run beneath it.
class BoxLines {
public:
    virtual ~BoxLines() = default;
    // Carries out lines until one dismisses the box, or the input ends.
    virtual void RunBeneathBox() = 0;
};

// The game on a virtual clock: the toolkit as a replay sees it.
class Engine final : private Toolkit {
public:
    explicit Engine(BoxLines* boxLines = nullptr);

    Game& game() { return game_; }
    TForm1& Form() { return game_.Form(); }
    const TForm1& Form() const { return game_.Form(); }
    std::int64_t Now() const { return now_; }

    // Carries out one command. Throws BadInput for a dismiss with no box
    // held for it or a clock sent backwards, and Mismatch for an expect that
    // does not hold.
    void Apply(const Command& command);

    // Runs the timers for `ms` virtual milliseconds.
    void Advance(std::int64_t ms);

    // The state and the endings since the last call, as one JSON line
    // without its newline.
    std::string TakeStateLine();

private:
    // Toolkit
    void ShowMessage(std::string_view text) override;
    void HideCursor() override {}
    std::uint32_t ClockSeed() override { return static_cast<std::uint32_t>(now_); }
    void TimerSwitched(TimerId timer, bool enabled) override;

    void RunUntil(std::int64_t end);

    BoxLines* boxLines_;
    std::int64_t now_ = 0;
    std::int64_t hold_ = 0;
    bool holdDismiss_ = false;
    Game game_;
    TimerClock clock_;
};

// Runs a whole script. Returns the exit status: 0; kBadInputStatus after
// reporting bad input as "line N: ..." on `err`; kMismatchStatus after
// reporting an expect that does not hold, likewise.
int Run(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace quendar::replay
