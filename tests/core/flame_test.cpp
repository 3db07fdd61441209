// The flames: release under the skull, the fall, and the landing on the paddle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "fake_services.h"
#include "form.h"

namespace quendar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Game, ReleaseTakesTheFlameBackUnderTheSkull) {
    form.Image1.Left = 100;
    form.Image1.Top = 80;
    form.Timer5Timer();
    EXPECT_EQ(form.Image2, (Element{125, 120, 33, 33, true}));
    EXPECT_TRUE(form.Timer4.Enabled());

    form.Timer4Timer();
    form.Timer4Timer();
    EXPECT_EQ(form.Image2.Top, 130);

    // A release while it falls brings it back up; the fall's period runs on.
    form.Image1.Left = 60;
    form.Timer5Timer();
    EXPECT_EQ(form.Image2, (Element{85, 120, 33, 33, true}));
    EXPECT_THAT(kit.log, ElementsAre("timer4 on"));
}

TEST_F(Game, FlameThatMissesFallsOnOutOfSight) {
    form.Image1.Left = 175;  // flame at 200..232, right of the paddle
    form.Timer5Timer();
    for (int i = 0; i < 100; ++i) form.Timer4Timer();
    EXPECT_EQ(form.Image2.Top, 102 + 500);
    EXPECT_TRUE(form.Image2.Visible);
    EXPECT_TRUE(form.Timer4.Enabled());
    EXPECT_THAT(kit.messages, IsEmpty());
}

struct LandingCase {
    const char* what;
    std::int32_t left, topBefore;
    bool lands;
};

void PrintTo(const LandingCase& c, std::ostream* os) {
    *os << c.what << " (" << c.left << ", " << c.topBefore << ")";
}

class Landing : public Game, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, OnThePaddleOnly) {
    const LandingCase& c = GetParam();
    form.Timer5Timer();
    form.Image2.Left = c.left;
    form.Image2.Top = c.topBefore;
    kit.log.clear();
    form.Timer4Timer();
    EXPECT_EQ(form.Image2.Top, c.topBefore + 5);
    if (c.lands) {
        EXPECT_THAT(kit.messages, ElementsAre("Game Over!"));
        EXPECT_FALSE(form.Timer4.Enabled());
        EXPECT_FALSE(form.Image2.Visible);
    } else {
        EXPECT_THAT(kit.messages, IsEmpty());
        EXPECT_TRUE(form.Timer4.Enabled());
    }
}

// Paddle at 8..112, top 362: the flame's bottom edge must end the tick
// between 362 and 397, i.e. its Top between 329 and 364.
INSTANTIATE_TEST_SUITE_P(
    Table, Landing,
    ::testing::Values(LandingCase{"bottom a pixel above the paddle", 50, 323, false},
                      LandingCase{"bottom on the paddle's top", 50, 324, true},
                      LandingCase{"bottom 35 below the paddle's top", 50, 359, true},
                      LandingCase{"bottom 36 below the paddle's top", 50, 360, false},
                      LandingCase{"right edge on the paddle's left end", -25, 340, true},
                      LandingCase{"a pixel further left", -26, 340, false},
                      LandingCase{"left edge on the paddle's last column", 112, 340, true},
                      LandingCase{"left edge just past the paddle", 113, 340, false}));

TEST_F(Game, FlameEndsTheGameWhileTheBallRests) {
    form.Panel2.Width = 200;
    form.Timer5Timer();  // under the skull at (83, 102): over the paddle
    int ticks = 0;
    while (kit.messages.empty() && ticks < 100) {
        form.Timer4Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 46);  // bottom 135 + 5 * 46 = 365, the first in the band
    EXPECT_THAT(kit.messages, ElementsAre("Game Over!"));
    EXPECT_EQ(form.Ball, (Element{58, 355, 7, 7, true}));
    EXPECT_FALSE(form.Image2.Visible);
    EXPECT_FALSE(form.Timer4.Enabled());
    EXPECT_EQ(form.Panel2.Width, 370);
}

}  // namespace
}  // namespace quendar::testing
