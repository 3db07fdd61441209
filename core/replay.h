// The headless replay: a script of commands drives the game on a virtual
// clock, and every command prints the state after it as one line of JSON.
// The engine is the smallest front-end: a `Platform` whose clock moves only
// when the script says, over the same session as every window. It throws
// nothing: a script that cannot go on stops the engine, which then runs
// nothing more, so that the page can run it with reads that wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files.h"
#include "session.h"
#include "texts.h"

namespace quendar::replay {

// Where a box held until dismissed gets the lines run beneath it.
class BoxLines {
public:
    virtual ~BoxLines() = default;
    // Carries out lines until one dismisses the box, the input ends, or the
    // engine stops.
    virtual void RunBeneathBox() = 0;
};

// Why a script stopped.
struct Stop {
    Exit status;
    std::string why;
};

class Engine final : private Platform {
public:
    explicit Engine(BoxLines* boxLines = nullptr);

    Game& game() { return session_.game(); }
    TForm1& Form() { return game().Form(); }
    const TForm1& Form() const { return session_.game().Form(); }
    // The virtual clock, in milliseconds.
    std::int64_t Time() const { return now_; }

    // Carries out one command; false once the engine has stopped: for a
    // dismiss with no box held for it, a clock sent backwards or past
    // kMaxClockMs, an expect that does not hold.
    bool Apply(const Command& command);
    // Runs the timers for `ms` virtual milliseconds.
    void Advance(std::int64_t ms);

    void Halt(Exit status, std::string why);
    const std::optional<Stop>& Stopped() const { return stop_; }

    // The state and the endings since the last call, as one JSON line
    // without its newline.
    std::string TakeStateLine();
    // The endings since the last call are over, printed or not.
    void ForgetMessages() { game().TakeMessages(); }

private:
    // Platform
    void ShowMessage(std::string_view text) override;
    void CloseNewestBox() override {}
    void HideCursor() override {}
    std::int64_t Now() override { return now_; }
    std::uint32_t ClockSeed() override { return static_cast<std::uint32_t>(now_); }
    void SetTitle(std::string_view) override {}
    void Tell(std::string_view) override {}

    // The clock moved on by `ms` for `command`, if it may go that far.
    bool RunFor(std::int64_t ms, const Command& command);
    void RunUntil(std::int64_t end);

    BoxLines* boxLines_;
    std::int64_t now_ = 0;
    std::int64_t hold_ = 0;
    bool holdDismiss_ = false;
    std::optional<Stop> stop_;
    Session session_;
};

// How a script or recording went.
struct Outcome {
    Exit status = Exit::Ok;
    long line = 0;      // where it stopped, if it did
    std::string error;  // why, without "line N: "
    bool recording = false;  // it began with a recording's header
    bool empty = true;       // not a byte was read
};

// Runs a whole script or recording from `in`, writing the state line after
// start-up and after every command to `out` (if any).
Outcome Run(ByteSource& in, ByteSink* out);

// A recording run through the engine, printing nothing, before it is shown:
// whether it plays to its end, and if not, where and why. Input that is not
// a recording at all (empty, no header) is refused too. `in` is back at its
// start afterwards, for the showing, if it could be rewound.
Outcome Check(ByteSource& in);

}  // namespace quendar::replay
