// Long runs of the replay engine, where a golden file would be too long to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "replay.h"

namespace quendar::replay {
namespace {

// Over a quarter of an hour of play the skull reaches every side of its box,
// 50..242 by 50..200, and never leaves it.
TEST(EngineTest, SkullWandersOverItsWholeBoxAndNoFurther) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        Engine engine;
        engine.Apply(command::Seed{seed});
        const Element& skull = engine.Form().Image1;
        std::int32_t minLeft = skull.Left, maxLeft = skull.Left;
        std::int32_t minTop = skull.Top, maxTop = skull.Top;
        for (int tick = 0; tick < 20000; ++tick) {
            engine.Advance(50);
            minLeft = std::min(minLeft, skull.Left);
            maxLeft = std::max(maxLeft, skull.Left);
            minTop = std::min(minTop, skull.Top);
            maxTop = std::max(maxTop, skull.Top);
        }
        EXPECT_EQ(minLeft, 50) << "seed " << seed;
        EXPECT_EQ(maxLeft, 242) << "seed " << seed;
        EXPECT_EQ(minTop, 50) << "seed " << seed;
        EXPECT_EQ(maxTop, 200) << "seed " << seed;
    }
}

// Endings left alone under long-held boxes pile them up to the bound and no
// further; the game goes on beneath and the script runs to its end.
TEST(EngineTest, HeldBoxesStopAtTheBound) {
    struct Depth final : Observer {
        int open = 0, most = 0, opened = 0;
        void Took(const Command&) override {}
        void Ended(std::string_view) override {}
        void BoxOpened() override {
            most = std::max(most, ++open);
            ++opened;
        }
        void BoxClosed() override { --open; }
    } depth;
    Engine engine;
    engine.game().SetObserver(&depth);
    engine.Apply(command::Hold{kMaxHold});
    engine.Apply(command::Key{CodeOf(quendar::Key::Enter)});
    for (int i = 0; i < 100; ++i) engine.Apply(command::Advance{1000});
    EXPECT_EQ(depth.most, kMaxOpenMessages);
    EXPECT_GT(depth.opened, kMaxOpenMessages);
    EXPECT_EQ(depth.open, 0);
    EXPECT_EQ(engine.game().OpenBoxes(), 0);
}

// Timers that `at` skipped over run late at the next advance, and the clock
// never goes back.
TEST(EngineTest, TimersSkippedByAtRunLate) {
    Engine engine;
    const std::int32_t left = engine.Form().Image1.Left;
    engine.Apply(command::Random{{0}});
    engine.Apply(command::At{1000});
    engine.Apply(command::Advance{0});
    EXPECT_EQ(engine.Time(), 1000);
    EXPECT_GT(engine.Form().Image1.Left, left);
}

// Format writes the line that Parse reads back, for every kind of command;
// the soak test's failure reports rely on it.
TEST(CommandTest, FormatAndParseAreInverse) {
    using namespace command;
    const std::pair<Command, std::string_view> cases[] = {
        {Seed{4294967295u}, "seed 4294967295"},
        {command::Random{{0, 3, 2}}, "random 0 3 2"},
        {command::Key{CodeOf(quendar::Key::Enter)}, "key 13"},
        {MouseDown{-2147483647 - 1, 2147483647}, "mousedown -2147483648 2147483647"},
        {MouseMove{5, -7}, "mousemove 5 -7"},
        {Tick{TimerId::Timer5}, "tick Timer5"},
        {command::Advance{kMaxAdvance}, "advance 2147483647"},
        {Hold{0}, "hold 0"},
        {SetVariable{Variable::Angle, INT64_MIN}, "set Angle -9223372036854775808"},
        {SetVariable{Variable::Direction, 255}, "set Direction 255"},
        {SetElement{ElementId::Panel2, Field::Width, -1}, "set Panel2.Width -1"},
        {SetElement{ElementId::Image2, Field::Visible, 1}, "set Image2.Visible 1"},
        {SetTimer{TimerId::Timer4, false}, "set Timer4.Enabled 0"},
    };
    for (const auto& [command, line] : cases) {
        EXPECT_EQ(Format(command), line);
        EXPECT_EQ(Parse(line), std::optional(command)) << line;
    }
    for (const std::string_view nothing : {"", "   \t", "# launch", "\r"})
        EXPECT_EQ(Parse(nothing), std::nullopt) << '"' << nothing << '"';
}

}  // namespace
}  // namespace quendar::replay
