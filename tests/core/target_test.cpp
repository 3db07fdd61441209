// The skull's wandering and its life bar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "fake_services.h"
#include "form.h"

namespace quendar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the form's timer handlers and hit handler directly, with no real time passing, and checks
// the skull's position, direction and life bar afterwards. Random draws are scripted through the
// kit, either queued in advance or produced by a generator, so each outcome is fixed. The table
// covers single ticks of Timer2Timer; the later tests chain calls, where one draw decides what the
// next tick does.
constexpr int kNoDraw = -1;

struct WanderCase {
    std::uint8_t direction;
    std::int32_t left, top;
    std::int32_t movedLeft, movedTop;
    int drawn;  // the new direction drawn when blocked; kNoDraw if none is drawn
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WanderCase. The direction is widened to int because a stream would print a uint8_t as a
// character.
void PrintTo(const WanderCase& c, std::ostream* os) {
    *os << "direction " << int{c.direction} << " at (" << c.left << ", " << c.top << ")";
}

class Wander : public Game, public ::testing::WithParamInterface<WanderCase> {};

// A step is 2 pixels and is taken only if it ends inside the box: from 240 the skull reaches 242,
// but from 241 it would reach 243, so it stays and draws. Directions 4 and 255 neither move nor
// draw.
TEST_P(Wander, MovesOrDrawsANewDirectionNeverBoth) {
    const WanderCase& c = GetParam();
    form.Image1.Left = c.left;
    form.Image1.Top = c.top;
    form.vars.Direction = c.direction;
    if (c.drawn != kNoDraw) kit.randoms.push_back(c.drawn);
    form.Timer2Timer();
    EXPECT_EQ(form.Image1.Left, c.movedLeft);
    EXPECT_EQ(form.Image1.Top, c.movedTop);
    EXPECT_EQ(form.vars.Direction, c.drawn == kNoDraw ? c.direction : c.drawn);
    EXPECT_THAT(kit.randoms, IsEmpty());
    // An empty queue alone would not reveal a draw made when none was queued, so the log is
    // counted too.
    EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "random"), c.drawn == kNoDraw ? 0 : 1);
}

// The box for the skull's top-left corner is 50..242 by 50..200.
INSTANTIATE_TEST_SUITE_P(
    Table, Wander,
    ::testing::Values(WanderCase{0, 240, 100, 242, 100, kNoDraw},
                      WanderCase{0, 242, 100, 242, 100, 1}, WanderCase{0, 241, 100, 241, 100, 3},
                      WanderCase{1, 52, 100, 50, 100, kNoDraw}, WanderCase{1, 50, 100, 50, 100, 0},
                      WanderCase{2, 100, 198, 100, 200, kNoDraw},
                      WanderCase{2, 100, 200, 100, 200, 3},
                      WanderCase{3, 100, 52, 100, 50, kNoDraw}, WanderCase{3, 100, 50, 100, 50, 2},
                      WanderCase{4, 100, 100, 100, 100, kNoDraw},
                      WanderCase{255, 100, 100, 100, 100, kNoDraw}));

TEST_F(Game, BlockedSkullStandsStillUntilAFreeDirectionIsDrawn) {
    form.Image1.Left = 242;
    // Drawing 0 again leaves the skull facing the same edge, so three ticks only draw; the fourth
    // moves it left to 240.
    kit.randoms = {0, 0, 1};
    std::vector<std::int32_t> lefts;
    for (int i = 0; i < 4; ++i) {
        form.Timer2Timer();
        lefts.push_back(form.Image1.Left);
    }
    EXPECT_THAT(lefts, ElementsAre(242, 242, 242, 240));
    EXPECT_EQ(form.vars.Direction, 1);
}

TEST_F(Game, NewDirectionEveryThreeSecondsWhateverTheSkullDoes) {
    form.vars.Direction = 1;
    kit.randoms = {3};
    form.Timer3Timer();
    EXPECT_EQ(form.vars.Direction, 3);
    EXPECT_EQ(form.Image1.Left, 58);
    EXPECT_EQ(form.Image1.Top, 62);
}

TEST_F(Game, SkullWandersOverTheWholeBoxAndNoFurther) {
    std::uint32_t state = 12345;
    kit.source = [&] {
        state = state * 1664525u + 1013904223u;
        // The top two bits give a direction from 0 to 3; the low bits of such a generator repeat
        // after short cycles.
        return static_cast<std::int32_t>(state >> 30);
    };
    std::int32_t minLeft = 58, maxLeft = 58, minTop = 62, maxTop = 62;
    for (int tick = 1; tick <= 200000; ++tick) {
        form.Timer2Timer();
        if (tick % 60 == 0) form.Timer3Timer();
        minLeft = std::min(minLeft, form.Image1.Left);
        maxLeft = std::max(maxLeft, form.Image1.Left);
        minTop = std::min(minTop, form.Image1.Top);
        maxTop = std::max(maxTop, form.Image1.Top);
    }
    // The start (58, 62) and the step are even, so the even limits are met exactly.
    EXPECT_EQ(minLeft, 50);
    EXPECT_EQ(maxLeft, 242);
    EXPECT_EQ(minTop, 50);
    EXPECT_EQ(maxTop, 200);
}

TEST_F(Game, ThirtySeventhHitWins) {
    for (int hit = 1; hit <= 36; ++hit) form.Vurdu();
    // Each hit takes 10 off the bar: 370 - 36 * 10 = 10.
    EXPECT_EQ(form.Panel2.Width, 10);
    EXPECT_THAT(kit.messages, IsEmpty());

    // Queued before the last hit, since the bar is empty only while the message is open and full
    // again once Vurdu returns.
    kit.whileOpen.push_back([&] { EXPECT_EQ(form.Panel2.Width, 0); });
    form.Vurdu();
    EXPECT_THAT(kit.messages, ElementsAre("Congratulations. You win!"));
    EXPECT_EQ(form.Panel2.Width, 370);
}

}  // namespace
}  // namespace quendar::testing
