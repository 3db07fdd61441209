// Keys, pointer, and which pointer events reach the window at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "fake_services.h"
#include "form.h"

namespace quendar::testing {
namespace {

using ::testing::IsEmpty;

// Calls the form's key, pointer-move and button handlers directly and checks the paddle, the ball,
// Timer1 and the flight variables. The fixtures build on Game, so a test starts from the layout
// FormCreate leaves, with the paddle at 8, 362 and the ball resting at 58, 355. Handlers called
// this way skip the question whether an event gets to the window at all; ReachesForm answers that
// for a point, and the last test joins the two.
struct KeyCase {
    std::uint16_t key;
    std::int32_t from, to;  // the paddle's Left
};

// Googletest finds this by the argument's type, so it has to stay in KeyCase's namespace.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << c.key << " from " << c.from;
}

class Keys : public Game, public ::testing::WithParamInterface<KeyCase> {};

// An arrow moves the paddle by 10 if there is room beforehand. The paddle is 105 wide, so at 264
// it ends short of 370 and goes on to 274, while at 265 it stays. To the left, 1 goes to -9 but 0
// stays.
TEST_P(Keys, MoveThePaddleAndCarryARestingBall) {
    const KeyCase& c = GetParam();
    form.Board.Left = c.from;
    form.Ball.Left = 200;  // lying where a game ended
    form.Ball.Top = 395;
    form.FormKeyDown(c.key, 0);
    EXPECT_EQ(form.Board.Left, c.to);
    EXPECT_EQ(form.Board.Top, 362);
    const bool arrow = c.key == CodeOf(Key::Left) || c.key == CodeOf(Key::Right);
    // An arrow puts the ball back even when the paddle could not move.
    EXPECT_EQ(form.Ball.Left, arrow ? c.to + 50 : 200);
    EXPECT_EQ(form.Ball.Top, arrow ? 355 : 395);
    EXPECT_FALSE(form.Timer1.Enabled());
}

// Both arrows test before moving, so the paddle can end up to 9 pixels
// beyond either side of the 370-pixel window.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(KeyCase{CodeOf(Key::Right), 8, 18}, KeyCase{CodeOf(Key::Right), 264, 274},
                      KeyCase{CodeOf(Key::Right), 265, 265}, KeyCase{CodeOf(Key::Right), 274, 274},
                      KeyCase{CodeOf(Key::Left), 8, -2}, KeyCase{CodeOf(Key::Left), -2, -2},
                      KeyCase{CodeOf(Key::Left), 1, -9}, KeyCase{CodeOf(Key::Left), 0, 0},
                      KeyCase{38, 100, 100}, KeyCase{40, 100, 100}, KeyCase{0, 100, 100},
                      KeyCase{65535, 100, 100}));

TEST_F(Game, InFlightControlsMoveOnlyThePaddle) {
    // One step is flown first, so that Step is 1: a relaunch would set it back to 0 and show in
    // vars.
    form.FormKeyDown(CodeOf(Key::Enter), 0);
    form.Timer1Timer();
    const Element ball = form.Ball;
    const Variables vars = form.vars;

    form.FormKeyDown(CodeOf(Key::Right), 0);
    form.FormMouseMove(0, 200, 300);
    form.FormKeyDown(CodeOf(Key::Left), 0);
    form.FormKeyDown(CodeOf(Key::Enter), 0);
    form.FormMouseDown(MouseButton::Right, 0, 10, 10);

    // The pointer's 200 replaces the 18 the right arrow gave, and the left arrow takes off 10.
    EXPECT_EQ(form.Board.Left, 190);
    EXPECT_EQ(form.Ball, ball);
    EXPECT_EQ(form.vars, vars) << "relaunched in flight";
    EXPECT_TRUE(form.Timer1.Enabled());
}

TEST_F(Game, AnyPointerButtonLaunches) {
    for (const MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        // A flight under way takes no launch, and the last button's variables would satisfy the
        // check below, so both are cleared for each button.
        form.Timer1.SetEnabled(false);
        form.vars = {};
        form.FormMouseDown(button, 0, 300, 20);
        EXPECT_TRUE(form.Timer1.Enabled());
        EXPECT_EQ(form.vars, (Variables{.Angle = 330, .Step = 0, .OriginX = 58, .OriginY = 355}));
    }
}

// The pointer's x and the Left it should give the paddle. Left is held to 265, where the paddle's
// right end meets the window's, but nothing holds it below zero.
struct PointerCase {
    std::int32_t x, left;
};

class Pointer : public Game, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(Pointer, HoldsThePaddlesLeftEnd) {
    form.FormMouseMove(0, GetParam().x, 123);
    EXPECT_EQ(form.Board.Left, GetParam().left);
    EXPECT_EQ(form.Board.Top, 362);
    // Summed in 64 bits and then cut to 32, because at the largest x a 32-bit sum would overflow
    // in the test itself. The ball's Left is then expected to wrap to -2147483599.
    EXPECT_EQ(form.Ball.Left, static_cast<std::int32_t>(std::int64_t{GetParam().left} + 50));
    EXPECT_EQ(form.Ball.Top, 355);
}

// X + 105 wraps at 32 bits like every coordinate sum, so the far end of the
// range takes the pointer's place as it is.
INSTANTIATE_TEST_SUITE_P(Table, Pointer,
                         ::testing::Values(PointerCase{0, 0}, PointerCase{100, 100},
                                           PointerCase{264, 264}, PointerCase{265, 265},
                                           PointerCase{266, 265}, PointerCase{369, 265},
                                           PointerCase{-5, -5},
                                           PointerCase{std::numeric_limits<std::int32_t>::max(),
                                                       std::numeric_limits<std::int32_t>::max()}));

// ---- Routing ----

struct RouteCase {
    const char* what;
    // Wide enough for a point outside the 32-bit range: 2^40 cut to 32 bits would be 0, a column
    // that does reach the window.
    std::int64_t x, y;
    bool reaches;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.what << " (" << c.x << ", " << c.y << ")";
}

class Routing : public Game, public ::testing::WithParamInterface<RouteCase> {};

// A box includes its last row and column, so 112 is still paddle and 113 is free.
TEST_P(Routing, OnlyTheBareClientAreaReachesTheWindow) {
    const RouteCase& c = GetParam();
    EXPECT_EQ(ReachesForm(form, c.x, c.y), c.reaches);
}

// Stored layout after creation: paddle 8..112 x 362..376, ball 58..64 x
// 355..361, skull 58..136 x 62..141, hidden flame 80..112 x 174..206, bottom
// bar rows 380..391.
INSTANTIATE_TEST_SUITE_P(
    Table, Routing,
    ::testing::Values(
        RouteCase{"top-left corner", 0, 0, true},
        RouteCase{"bottom-right above the bar", 369, 379, true},
        RouteCase{"left of the client area", -1, 10, false},
        RouteCase{"right of it", 370, 10, false}, RouteCase{"above it", 10, -1, false},
        RouteCase{"below it", 10, 392, false},
        RouteCase{"far outside", std::int64_t{1} << 40, 10, false},
        RouteCase{"paddle's top-left", 8, 362, false},
        RouteCase{"paddle's bottom-right", 112, 376, false},
        RouteCase{"right of the paddle", 113, 370, true},
        RouteCase{"left of the paddle", 7, 370, true}, RouteCase{"below the paddle", 50, 377, true},
        RouteCase{"ball's top-left", 58, 355, false},
        RouteCase{"ball's bottom-right", 64, 361, false},
        RouteCase{"right of the ball", 65, 358, true}, RouteCase{"above the ball", 60, 354, true},
        RouteCase{"skull's top-left", 58, 62, false},
        RouteCase{"skull's unpainted bottom row", 136, 141, false},
        RouteCase{"right of the skull", 137, 100, true},
        RouteCase{"below the skull", 100, 142, true}, RouteCase{"hidden flame", 90, 190, true},
        RouteCase{"bottom bar", 10, 380, false},
        RouteCase{"bottom bar's last pixel", 369, 391, false}));

TEST_F(Game, VisibleFlameCatchesThePointerHiddenDoesNot) {
    EXPECT_TRUE(ReachesForm(form, 80, 174));
    form.Image2.Visible = true;
    EXPECT_FALSE(ReachesForm(form, 80, 174));
    EXPECT_FALSE(ReachesForm(form, 112, 206));
    EXPECT_TRUE(ReachesForm(form, 113, 206));
}

TEST_F(Game, NarrowLifeBarStillCoversTheBottomRows) {
    // The bar now ends far left of x 300, yet row 385 stays covered, so a shrinking bar opens no
    // new place to steer from.
    form.Panel2.Width = 20;
    EXPECT_FALSE(ReachesForm(form, 300, 385));
}

// Once the paddle sits under the pointer, moves to the right over it are
// lost; moves to the left leave its box and steer again.
TEST_F(Game, PointerOverThePaddleNoLongerSteersRight) {
    // Asks ReachesForm first, since FormMouseMove takes whatever point it is given.
    const auto move = [&](std::int32_t x, std::int32_t y) {
        if (ReachesForm(form, x, y)) form.FormMouseMove(0, x, y);
    };
    move(150, 370);
    EXPECT_EQ(form.Board.Left, 150);
    // The paddle now covers columns 150 to 254, so this move is swallowed; 140 lies left of it and
    // gets through.
    move(160, 370);
    EXPECT_EQ(form.Board.Left, 150);
    move(140, 370);
    EXPECT_EQ(form.Board.Left, 140);
    EXPECT_THAT(kit.messages, IsEmpty());
}

}  // namespace
}  // namespace quendar::testing
