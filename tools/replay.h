// The headless replay: a script of commands drives the game on a virtual
// clock and every command prints the state after it as one line of JSON.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "main.h"
#include "rng.h"

namespace quendar::replay {

// A script line that cannot be carried out. The script stops there.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr int kMaxOpenBoxes = 32;
inline constexpr std::int64_t kMaxAdvance = 2147483647;
inline constexpr std::int64_t kMaxHold = 3600000;

// The game on a virtual clock: the toolkit as a replay sees it.
class Engine final : public Toolkit {
public:
    Engine();

    TForm1& Form() { return form_; }
    const TForm1& Form() const { return form_; }
    std::int64_t Now() const { return now_; }

    // One script line, already split into words (none empty).
    void Execute(const std::vector<std::string_view>& words);

    // Runs the event loop for `ms` virtual milliseconds.
    void Advance(std::int64_t ms);

    // The state and the messages opened since the last call, as one JSON line
    // without its newline.
    std::string TakeStateLine();

    // Toolkit.
    void ShowMessage(std::string_view text) override;
    void Randomize() override;
    std::int32_t Random(std::int32_t range) override;
    void SetScreenCursor(int) override {}
    void TimerSwitched(int number, bool enabled) override;

private:
    void RunUntil(std::int64_t end);
    void Set(std::string_view name, std::string_view value);

    Rng rng_;
    std::deque<std::int32_t> forced_;
    std::int64_t now_ = 0;
    std::array<std::int64_t, 6> due_{};  // by timer number; meaningful while it is on
    std::int64_t hold_ = 0;
    int openBoxes_ = 0;
    std::vector<std::string> messages_;
    TForm1 form_;  // last: its timers call back into the members above
};

// Runs a whole script. Returns the exit status: 0, or 2 after reporting bad
// input as "line N: ..." on `err`.
int Run(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace quendar::replay
