// A platform for driving a session by hand, as a front-end would: a clock
// the test moves, a box whose loop runs what the test gives it until the box
// is closed, and the titles and messages the session gave.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "session.h"

namespace quendar::testing {

class FakePlatform : public Platform {
public:
    std::int64_t now = 0;
    std::uint32_t seed = 1234567;
    std::vector<std::string> titles, told;
    int boxesOpened = 0, deepest = 0;
    // What a box's own loop does, over and over until the box is closed;
    // returning true dismisses it as the player would. Without one, a box is
    // dismissed at once.
    std::function<bool()> beneathBox;

    void ShowMessage(std::string_view) override {
        ++boxesOpened;
        closed_.push_back(false);
        deepest = std::max(deepest, static_cast<int>(closed_.size()));
        while (!closed_.back() && beneathBox && !beneathBox()) {
        }
        closed_.pop_back();
    }
    void CloseNewestBox() override { closed_.back() = true; }
    bool NewestClosed() const { return !closed_.empty() && closed_.back(); }
    int OpenBoxes() const { return static_cast<int>(closed_.size()); }
    void HideCursor() override {}
    std::int64_t Now() override { return now; }
    std::uint32_t ClockSeed() override { return seed; }
    void SetTitle(std::string_view title) override { titles.emplace_back(title); }
    void Tell(std::string_view message) override { told.emplace_back(message); }

    // As a front-end sleeps until the session is due and runs it: returns
    // false when nothing is due any more.
    bool RunNextDue(Session& session) {
        const std::optional<std::int64_t> due = session.NextDue();
        if (!due) return false;
        now = std::max(now, *due);
        session.RunDue();
        return true;
    }

private:
    std::vector<bool> closed_;
};

}  // namespace quendar::testing
