// The services the rules ask for, faked for driving them by hand: it records
// what the rules ask of it, hands out scripted random numbers, and lets a
// test act while a message box is open, as a real event loop would.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "form.h"

namespace quendar::testing {

class FakeServices final : public Services {
public:
    // Every call, in order: "message <text>", "box closed", "randomize",
    // "random", "cursor <n>", "timer<n> on|off".
    std::vector<std::string> log;
    std::vector<std::string> messages;
    // Results for Random(4), taken in order; when they run out, `source`
    // answers if set, else the test fails.
    std::deque<std::int32_t> randoms;
    std::function<std::int32_t()> source;
    // The n-th box opened runs the n-th action before it is dismissed.
    std::deque<std::function<void()>> whileOpen;
    int openBoxes = 0;
    int maxOpenBoxes = 0;

    void ShowMessage(std::string_view text) override {
        messages.emplace_back(text);
        log.push_back("message " + std::string(text));
        ++openBoxes;
        maxOpenBoxes = std::max(maxOpenBoxes, openBoxes);
        if (!whileOpen.empty()) {
            const std::function<void()> action = std::move(whileOpen.front());
            whileOpen.pop_front();
            action();
        }
        --openBoxes;
        log.push_back("box closed");
    }
    void Randomize() override { log.push_back("randomize"); }
    std::int32_t Random(std::int32_t range) override {
        log.push_back("random");
        EXPECT_EQ(range, 4);
        if (!randoms.empty()) {
            const std::int32_t value = randoms.front();
            randoms.pop_front();
            return value;
        }
        if (source) return source();
        ADD_FAILURE() << "unexpected Random draw";
        return 0;
    }
    void SetScreenCursor(int shape) override { log.push_back("cursor " + std::to_string(shape)); }
    void TimerSwitched(TimerId id, bool enabled) override {
        log.push_back("timer" + std::to_string(static_cast<int>(id) + 1) + (enabled ? " on" : " off"));
    }
};

// A form that has run FormCreate, with a clean log.
class Game : public ::testing::Test {
protected:
    FakeServices kit;
    TForm1 form{kit};

    void SetUp() override {
        form.FormCreate();
        kit.log.clear();
    }

    // Sets up a flight so that its next step at `angle` puts the ball at
    // (left, top), taking the step's offsets from ReferenceOffset.
    void FlyInto(std::int64_t angle, std::int32_t left, std::int32_t top);
};

// The offset of flight step `step` along `angle`: double precision, the
// game's 3.141593, halves to even. Independent of the game's own code path.
inline std::int64_t ReferenceOffset(std::int64_t angle, std::int64_t step, bool vertical) {
    const double radians = static_cast<double>(angle) * 3.141593 / 180;
    const double unit = vertical ? std::sin(radians) : std::cos(radians);
    return static_cast<std::int64_t>(std::nearbyint(unit * static_cast<double>(step * 5)));
}

inline void Game::FlyInto(std::int64_t angle, std::int32_t left, std::int32_t top) {
    form.vars.Angle = angle;
    form.vars.Step = 0;
    form.vars.OriginX = static_cast<std::int32_t>(left - ReferenceOffset(angle, 1, false));
    form.vars.OriginY = static_cast<std::int32_t>(top - ReferenceOffset(angle, 1, true));
    form.Timer1.SetEnabled(true);
    kit.log.clear();
}

}  // namespace quendar::testing
