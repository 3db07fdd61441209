// Long runs of the replay engine, where a golden file would be too long to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "replay.h"

namespace quendar::replay {
namespace {

// Over a quarter of an hour of play the skull reaches every side of its box,
// 50..242 by 50..200, and never leaves it.
TEST(EngineTest, SkullWandersOverItsWholeBoxAndNoFurther) {
    for (const std::string seed : {"1", "2", "3"}) {
        Engine engine;
        engine.Execute({"seed", seed});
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

}  // namespace
}  // namespace quendar::replay
