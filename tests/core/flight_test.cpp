// The ball's flight: placing it along its heading, the turns at the edges, on
// the paddle and on the skull, and the loss below the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "fake_services.h"
#include "form.h"

namespace quendar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the ball's timer handler step by step and checks where the ball lands and how its heading
// changes. A step brings Angle into range, counts Step up, places the ball 5 * Step pixels from
// the leg's origin, and then tests the edges, the paddle, the skull and the bottom. A turn sets
// Angle, puts Step back to 0 and makes the ball's place the new origin. Headings are degrees with
// y growing downwards, so 90 falls and 270 rises. Tests set the variables themselves or let
// FlyInto choose an origin that makes the next step land on a given point.
constexpr std::int64_t kNoTurn = -1;

// ---- Placing the ball ----

struct StepCase {
    std::int64_t angle, step;
    std::int32_t dx, dy;
};

class FirstSteps : public Game, public ::testing::WithParamInterface<StepCase> {};

// Step starts one short because the handler counts it up before placing the ball. Offsets are
// taken from the leg's origin, not from the last place, so rounding does not add up: at 330 the
// first two steps give 4 and 9, where adding 4 twice would give 8.
TEST_P(FirstSteps, OffsetFromTheOriginOfTheLeg) {
    const StepCase& c = GetParam();
    form.vars = {.Angle = c.angle, .Step = c.step - 1, .OriginX = 180, .OriginY = 250};
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Left - 180, c.dx);
    EXPECT_EQ(form.Ball.Top - 250, c.dy);
    EXPECT_EQ(form.vars.Step, c.step);
    EXPECT_EQ(form.vars.Angle, c.angle) << "turned in open space";
}

// At 30, 60, 120, 210, 240, 300 and 330 one first offset is almost exactly 2.5 in size, and the
// game's pi, a little too large, tips it. So 30 falls by 3 while 330 rises by only 2, and 300
// moves right by 3 while 60 moves by 2.
INSTANTIATE_TEST_SUITE_P(
    Headings, FirstSteps,
    ::testing::Values(StepCase{330, 1, 4, -2}, StepCase{330, 2, 9, -5}, StepCase{330, 3, 13, -7},
                      StepCase{330, 4, 17, -10}, StepCase{330, 5, 22, -12}, StepCase{300, 1, 3, -4},
                      StepCase{345, 1, 5, -1}, StepCase{240, 1, -2, -4}, StepCase{195, 1, -5, -1},
                      StepCase{210, 1, -4, -3}, StepCase{120, 1, -3, 4}, StepCase{30, 1, 4, 3},
                      StepCase{60, 1, 2, 4}, StepCase{0, 1, 5, 0}, StepCase{90, 1, 0, 5},
                      StepCase{180, 1, -5, 0}, StepCase{270, 1, 0, -5}));

TEST(ToRadiansTest, MultipliesByTheGamesPi) {
    struct Case {
        std::int32_t degrees;
        long double radians;
    };
    // The tolerance is finer than the spacing of doubles near these values (about 4e-16 at pi), so
    // where long double is the wider type, a result rounded to double on the way would generally
    // fail.
    for (const Case& c :
         {Case{0, 0.0L}, Case{180, 3.141593L}, Case{90, 1.5707965L}, Case{-180, -3.141593L},
          Case{360, 6.283186L}, Case{330, 5.7595871666666666667L}})
        EXPECT_LE(std::fabs(ToRadians(c.degrees) - c.radians), 1e-17L) << c.degrees;
    // No overflow at the ends of its range.
    EXPECT_LE(std::fabs(ToRadians(std::numeric_limits<std::int32_t>::max()) - 37480664.4057204L),
              1e-3L);
}

// 3.141593 lies above pi; at 330 degrees that is the difference between
// -2.4999973 and -2.5000000000000000009 for the first vertical step.
TEST_F(Game, TheGamesPiDecidesTheFirstStepAt330) {
    const long double exact = 330 * std::numbers::pi_v<long double> / 180;
    // The premise of the test: with true pi this step rounds to -3, so the -2 below tells the two
    // constants apart.
    ASSERT_EQ(std::llrint(std::sin(exact) * 5), -3);
    form.LaunchBall();
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Left, 58 + 4);
    EXPECT_EQ(form.Ball.Top, 355 - 2);
}

// The game computes in extended precision; a double computation with the
// same constant and halves to even lands on the same pixels.
TEST_F(Game, DoublePrecisionGivesTheSamePixels) {
    form.Image1.Left = 100000;  // out of the way
    int mismatches = 0;
    for (std::int64_t angle = 0; angle <= 360; ++angle) {
        for (std::int64_t step = 1; step <= 300; ++step) {
            // Set afresh for each step, so a turn or a loss in one cannot reach the next. The game
            // flies 360 as 0 while the reference keeps 360; over the 1500 pixels reached here that
            // differs by about 0.001 and rounds away.
            form.vars = {.Angle = angle, .Step = step - 1, .OriginX = 0, .OriginY = 0};
            form.Timer1Timer();
            const std::int64_t dx = ReferenceOffset(angle, step, false);
            const std::int64_t dy = ReferenceOffset(angle, step, true);
            if (form.Ball.Left != dx || form.Ball.Top != dy) {
                // Reports the first five in detail; the count goes on, and the final check still
                // fails for the rest.
                if (++mismatches <= 5)
                    ADD_FAILURE() << "heading " << angle << " step " << step << ": game ("
                                  << form.Ball.Left << ", " << form.Ball.Top << "), double (" << dx
                                  << ", " << dy << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

struct NormaliseCase {
    std::int64_t before, after;
};

class Normalise : public Game, public ::testing::WithParamInterface<NormaliseCase> {};

// The results fit 360 being added before the remainder is taken: -400 becomes -40 and stays there,
// where the other order would give 320. A heading may thus stay negative, and the step is still
// flown along it.
TEST_P(Normalise, HeadingBeforeTheStep) {
    const NormaliseCase& c = GetParam();
    form.vars = {.Angle = c.before, .Step = 0, .OriginX = 180, .OriginY = 250};
    form.Timer1Timer();
    EXPECT_EQ(form.vars.Angle, c.after);
    EXPECT_EQ(form.Ball.Left - 180, ReferenceOffset(c.after, 1, false));
    EXPECT_EQ(form.Ball.Top - 250, ReferenceOffset(c.after, 1, true));
}

// The remainder keeps the dividend's sign, so only one 360 is added.
INSTANTIATE_TEST_SUITE_P(
    Headings, Normalise,
    ::testing::Values(NormaliseCase{360, 0}, NormaliseCase{720, 0}, NormaliseCase{0, 0},
                      NormaliseCase{359, 359}, NormaliseCase{-30, 330}, NormaliseCase{-400, -40},
                      NormaliseCase{std::numeric_limits<std::int64_t>::min(), -8}));

TEST_F(Game, HeadingOf360FromTheLeftEdgeBecomesZeroAtTheNextStep) {
    // The left edge stores 360 itself, and only the next step makes it 0. That step ends at -3 + 5
    // = 2, inside the window, so no second turn hides the result.
    FlyInto(270, -3, 200);
    form.Timer1Timer();
    ASSERT_EQ(form.vars.Angle, 360);
    form.Timer1Timer();
    EXPECT_EQ(form.vars.Angle, 0);
    EXPECT_EQ(form.Ball.Left, 2);
    EXPECT_EQ(form.Ball.Top, 200);
}

// ---- Edges ----

struct TurnCase {
    const char* what;
    std::int64_t angle;
    std::int32_t left, top;  // where the step puts the ball
    std::int64_t turned;     // kNoTurn: the heading is kept
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.what << " at " << c.angle << " (" << c.left << ", " << c.top << ")";
}

class Edges : public Game, public ::testing::WithParamInterface<TurnCase> {};

// A kept heading leaves the leg running at Step 1, while a turn starts a new one from the ball's
// present place. The points chosen are clear of the skull, so the bar must stay full.
TEST_P(Edges, TurnAndStartANewLegWhereTheBallIs) {
    const TurnCase& c = GetParam();
    FlyInto(c.angle, c.left, c.top);
    form.Timer1Timer();
    ASSERT_EQ(form.Ball.Left, c.left);
    ASSERT_EQ(form.Ball.Top, c.top);
    if (c.turned == kNoTurn) {
        EXPECT_EQ(form.vars.Angle, c.angle);
        EXPECT_EQ(form.vars.Step, 1);
    } else {
        EXPECT_EQ(form.vars.Angle, c.turned);
        EXPECT_EQ(form.vars.Step, 0);
        EXPECT_EQ(form.vars.OriginX, c.left);
        EXPECT_EQ(form.vars.OriginY, c.top);
    }
    EXPECT_EQ(form.Panel2.Width, 370);
    EXPECT_TRUE(form.Timer1.Enabled());
}

// The ball is 7 wide, so at 363 it just fits into 370 and at 364 it turns. Only one edge acts in a
// step: in the top right corner 330 becomes 30, and the right edge would have made that 150.
INSTANTIATE_TEST_SUITE_P(
    Table, Edges,
    ::testing::Values(TurnCase{"top", 300, 180, -2, 60}, TurnCase{"top", 240, 180, -2, 120},
                      TurnCase{"top", 270, 180, -2, 180}, TurnCase{"top", 181, 180, -1, 179},
                      TurnCase{"top, still above", 60, 180, -1, 120},
                      TurnCase{"top, still above", 120, 180, -1, 150},
                      TurnCase{"on the top row", 300, 180, 0, kNoTurn},
                      TurnCase{"right", 30, 364, 200, 150}, TurnCase{"right", 330, 364, 200, 210},
                      TurnCase{"right", 0, 364, 200, 180}, TurnCase{"right", 300, 364, 200, 240},
                      TurnCase{"right, still beyond", 90, 364, 200, 180},
                      TurnCase{"right, still beyond", 210, 364, 200, 150},
                      TurnCase{"against the right side", 30, 363, 200, kNoTurn},
                      TurnCase{"left", 150, -1, 200, 30}, TurnCase{"left", 210, -1, 200, 330},
                      TurnCase{"left", 180, -1, 200, 90}, TurnCase{"left", 270, -1, 200, 360},
                      TurnCase{"left, still beyond", 90, -1, 200, 90},
                      TurnCase{"left, still beyond", 30, -1, 200, 60},
                      TurnCase{"against the left side", 150, 0, 200, kNoTurn},
                      TurnCase{"top before right", 330, 364, -1, 30},
                      TurnCase{"top before left", 210, -1, -1, 150}));

// Headed into the edge it meets, the ball is mirrored; every other heading
// takes what the formulas give (see the table above).
TEST_F(Game, EdgesMirrorABallHeadedIntoThem) {
    // The game may store 360 where the mirror formula gives 0; both are the same heading.
    const auto mod360 = [](std::int64_t a) { return (a % 360 + 360) % 360; };
    struct Edge {
        const char* name;
        std::int32_t originX, originY;  // beyond that edge whatever the heading
        bool (*towards)(std::int64_t);
        std::int64_t (*mirrored)(std::int64_t);
    };
    // 270 at the top and 180 at the left are left out because they turn to 180 and 90 instead of
    // straight back. Heading 0 at the right does come back as 180 and stays in.
    const Edge edges[] = {
        {"top", 180, -10, [](std::int64_t a) { return a >= 181 && a != 270; },
         [](std::int64_t a) { return 360 - a; }},
        {"right", 380, 200, [](std::int64_t a) { return a <= 89 || a >= 271; },
         [](std::int64_t a) { return (180 - a + 360) % 360; }},
        {"left", -10, 200,
         [](std::int64_t a) { return (a >= 91 && a <= 179) || (a >= 181 && a <= 269); },
         [](std::int64_t a) { return (180 - a + 360) % 360; }},
    };
    for (const Edge& edge : edges) {
        for (std::int64_t a = 0; a < 360; ++a) {
            if (!edge.towards(a)) continue;
            form.vars = {.Angle = a, .Step = 0, .OriginX = edge.originX, .OriginY = edge.originY};
            form.Timer1Timer();
            EXPECT_EQ(mod360(form.vars.Angle), edge.mirrored(a)) << edge.name << " at " << a;
            EXPECT_EQ(form.vars.Step, 0) << edge.name << " at " << a;
        }
    }
}

// Nothing looks at the direction of travel, so a ball can be turned on two
// steps running.
TEST_F(Game, TurnedAtTheTopTwiceRunning) {
    FlyInto(300, 180, -5);
    form.Timer1Timer();
    ASSERT_EQ(form.vars.Angle, 60);
    // Heading 60 brings the ball down by only 4, from -5 to -1, so it is still above the window
    // and turns again.
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Top, -1);
    EXPECT_EQ(form.vars.Angle, 120);
}

TEST_F(Game, TurnedOnThePaddleTwiceRunning) {
    FlyInto(30, 8 + 32, 362 + 5 - 7);  // bottom 5 below the paddle's top
    form.Timer1Timer();
    ASSERT_EQ(form.vars.Angle, 300);
    // Heading 300 moves the ball by 3 and -4. Its bottom goes from 5 below the paddle's top to 1
    // below, still in the catching band, and its left edge is still in the middle zone.
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Left, 8 + 35);
    EXPECT_EQ(form.Ball.Top + 7, 362 + 1);
    EXPECT_EQ(form.vars.Angle, 240);
}

TEST_F(Game, LeftEdgeComesBeforeThePaddle) {
    // The paddle now reaches from -50 to 54, so the ball touches it and the left edge in the same
    // step. The paddle would have given 195, or 345 after the edge's 30; the plain 30 shows that
    // it is not asked.
    form.Board.Left = -50;
    FlyInto(150, -1, 355);
    form.Timer1Timer();
    EXPECT_EQ(form.vars.Angle, 30);
}

// ---- Paddle ----

struct PaddleCase {
    std::int64_t angle;
    std::int32_t fromLeftEnd;  // ball's Left - Board.Left
    std::int32_t belowTop;     // ball's bottom - Board.Top
    std::int64_t turned;       // kNoTurn: not caught
};

void PrintTo(const PaddleCase& c, std::ostream* os) {
    *os << "heading " << c.angle << ", Left +" << c.fromLeftEnd << ", bottom +" << c.belowTop;
}

class Paddle : public Game, public ::testing::WithParamInterface<PaddleCase> {};

// At 99 most of the ball is over the paddle, yet it falls through; at 204 only its first column
// is, and it is caught.
TEST_P(Paddle, OnlyTheBallsLeftEdgeCounts) {
    const PaddleCase& c = GetParam();
    form.Board.Left = 100;  // the middle zone is 120..140, not around the centre 152
    FlyInto(c.angle, 100 + c.fromLeftEnd, 362 + c.belowTop - 7);
    form.Timer1Timer();
    if (c.turned == kNoTurn) {
        EXPECT_EQ(form.vars.Angle, c.angle);
        EXPECT_EQ(form.vars.Step, 1);
    } else {
        EXPECT_EQ(form.vars.Angle, c.turned);
        EXPECT_EQ(form.vars.Step, 0);
        EXPECT_EQ(form.vars.OriginX, form.Ball.Left);
        EXPECT_EQ(form.vars.OriginY, form.Ball.Top);
    }
}

// The heading picks the side and the zone picks the slope: below 90 the ball leaves to the right
// at 300 or 345, from 90 on to the left at 240 or 195.
INSTANTIATE_TEST_SUITE_P(
    Table, Paddle,
    ::testing::Values(
        // Middle zone, both ends included: steep.
        PaddleCase{30, 20, 3, 300}, PaddleCase{30, 40, 3, 300}, PaddleCase{150, 20, 3, 240},
        PaddleCase{150, 40, 3, 240}, PaddleCase{89, 30, 3, 300}, PaddleCase{90, 30, 3, 240},
        // Outside it: flat.
        PaddleCase{30, 19, 3, 345}, PaddleCase{30, 41, 3, 345}, PaddleCase{150, 19, 3, 195},
        PaddleCase{150, 41, 3, 195}, PaddleCase{30, 52, 3, 345}, PaddleCase{89, 0, 3, 345},
        PaddleCase{90, 0, 3, 195},
        // The paddle's first and last columns, and one beyond each.
        PaddleCase{30, 0, 3, 345}, PaddleCase{150, 104, 3, 195}, PaddleCase{30, -1, 3, kNoTurn},
        PaddleCase{150, 105, 3, kNoTurn},
        // The band for the ball's bottom edge: from the paddle's top to 5 below.
        PaddleCase{30, 30, -1, kNoTurn}, PaddleCase{30, 30, 0, 300}, PaddleCase{30, 30, 5, 300},
        PaddleCase{30, 30, 6, kNoTurn}));

// ---- Skull ----

class Skull : public Game, public ::testing::WithParamInterface<TurnCase> {};

// With 2 pixels added, a ball at 49 reaches column 57, next to the skull's first column 58, and
// that counts as a hit; at 48 a column stays free. The other three sides work the same way.
TEST_P(Skull, TurnsAndCostsTheBarTenPixels) {
    const TurnCase& c = GetParam();
    FlyInto(c.angle, c.left, c.top);
    form.Timer1Timer();
    if (c.turned == kNoTurn) {
        EXPECT_EQ(form.vars.Angle, c.angle);
        EXPECT_EQ(form.Panel2.Width, 370);
    } else {
        EXPECT_EQ(form.vars.Angle, c.turned);
        EXPECT_EQ(form.vars.Step, 0);
        EXPECT_EQ(form.vars.OriginX, c.left);
        EXPECT_EQ(form.vars.OriginY, c.top);
        EXPECT_EQ(form.Panel2.Width, 360);
    }
    EXPECT_THAT(kit.messages, IsEmpty());
}

// The skull's box is 58..136 by 62..141; the ball counts 2 pixels wider.
INSTANTIATE_TEST_SUITE_P(
    Table, Skull,
    ::testing::Values(TurnCase{"inside", 45, 90, 100, 300}, TurnCase{"inside", 135, 90, 100, 210},
                      TurnCase{"low", 225, 90, 133, 120},
                      TurnCase{"a pixel higher", 225, 90, 132, 300},
                      TurnCase{"inside", 0, 90, 100, 210}, TurnCase{"inside", 90, 90, 100, 210},
                      TurnCase{"inside", 180, 90, 100, 210}, TurnCase{"inside", 270, 90, 100, 210},
                      TurnCase{"inside", 315, 90, 100, 210},
                      TurnCase{"touching the left side", 135, 49, 100, 210},
                      TurnCase{"a pixel left of it", 135, 48, 100, kNoTurn},
                      TurnCase{"touching the right side", 135, 139, 100, 210},
                      TurnCase{"a pixel right of it", 135, 140, 100, kNoTurn},
                      TurnCase{"touching the top", 135, 90, 53, 210},
                      TurnCase{"a pixel above it", 135, 90, 52, kNoTurn},
                      TurnCase{"touching the bottom", 135, 90, 144, 210},
                      TurnCase{"a pixel below it", 135, 90, 145, kNoTurn}));

TEST_F(Game, EveryStepNearTheSkullIsAHit) {
    // A hit turns the ball but does not move it out of the box: from 90, 100 it goes to 93, 96 and
    // then 89, 93, all inside, and pays 10 pixels each time.
    FlyInto(45, 90, 100);
    std::vector<std::int64_t> headings;
    std::vector<std::int32_t> bar;
    for (int i = 0; i < 3; ++i) {
        form.Timer1Timer();
        headings.push_back(form.vars.Angle);
        bar.push_back(form.Panel2.Width);
    }
    EXPECT_THAT(headings, ElementsAre(300, 210, 300));
    EXPECT_THAT(bar, ElementsAre(360, 350, 340));
}

// The skull's table starts from the heading the edge or paddle just set.
TEST_F(Game, TurnedAtTheTopThenOnTheSkull) {
    // The skull now lies against the top edge, so a single step meets both.
    form.Image1.Left = 150;
    form.Image1.Top = 0;
    FlyInto(300, 180, -3);
    form.Timer1Timer();
    EXPECT_EQ(form.vars.Angle, 300);  // 300 -> 60 at the top, 60 -> 300 on the skull
    EXPECT_EQ(form.Panel2.Width, 360);
}

TEST_F(Game, TurnedOnThePaddleThenOnTheSkull) {
    form.Board.Left = 100;
    form.Image1.Left = 100;
    // The skull's box now covers the paddle's top, and the skull is tested after the paddle in the
    // same step.
    form.Image1.Top = 330;
    FlyInto(30, 130, 355);
    form.Timer1Timer();
    EXPECT_EQ(form.vars.Angle, 210);  // 30 -> 300 on the paddle, 300 -> 210 on the skull
    EXPECT_EQ(form.Panel2.Width, 360);
}

// A hit that empties the bar ends the game at once; the rest of the step
// still runs and finds the ball in the window.
TEST_F(Game, WinningHitFreezesTheBallBesideTheSkull) {
    form.Panel2.Width = 10;
    // Runs inside the message box, while the handler is still in the middle of its step, so it
    // sees what was done before the box opened.
    kit.whileOpen.push_back([&] {
        EXPECT_FALSE(form.Timer1.Enabled());
        EXPECT_EQ(form.vars.Angle, 300) << "turned before Vurdu";
    });
    FlyInto(45, 90, 100);
    form.Timer1Timer();
    EXPECT_THAT(kit.messages, ElementsAre("Congratulations. You win!"));
    EXPECT_EQ(form.Panel2.Width, 370);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(form.Ball.Left, 90);
    EXPECT_EQ(form.Ball.Top, 100);

    // With the flight over, the pointer carries the ball again and puts it back on the paddle, at
    // 150 + 50.
    form.FormMouseMove(0, 150, 300);
    EXPECT_EQ(form.Ball.Left, 200);
    EXPECT_EQ(form.Ball.Top, 355);
}

// ---- Loss ----

struct LossCase {
    // The row the ball falls to in Loss, but the row it is launched from in RelaunchFromBelow.
    std::int32_t top;
    bool lost;
};

class Loss : public Game, public ::testing::WithParamInterface<LossCase> {};

// Heading 90 at column 200 falls straight down, clear of the paddle. The text has no exclamation
// mark, unlike the one a landing flame gives, so the exact match tells the two endings apart.
TEST_P(Loss, OnlyBelowTheLastRow) {
    FlyInto(90, 200, GetParam().top);
    form.Timer1Timer();
    if (GetParam().lost) {
        EXPECT_THAT(kit.messages, ElementsAre("Game Over"));
        EXPECT_FALSE(form.Timer1.Enabled());
    } else {
        EXPECT_THAT(kit.messages, IsEmpty());
        EXPECT_TRUE(form.Timer1.Enabled());
    }
    EXPECT_EQ(form.Ball.Top, GetParam().top) << "the ball stays where it fell";
}

INSTANTIATE_TEST_SUITE_P(Rows, Loss, ::testing::Values(LossCase{392, false}, LossCase{393, true}));

// After a loss the ball lies below the window; a launch from there rises 2
// pixels on its first step and is tested at once.
class RelaunchFromBelow : public Game, public ::testing::WithParamInterface<LossCase> {};

// Enter launches from where the ball lies, without putting it back on the paddle. From 394 the
// first step ends at 392, which is still in play; from 395 it ends at 393 and the game is over
// again.
TEST_P(RelaunchFromBelow, ClimbsBackOrEndsAtOnce) {
    form.Ball.Left = 200;
    form.Ball.Top = GetParam().top;
    form.FormKeyDown(CodeOf(Key::Enter), 0);
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Left, 204);
    EXPECT_EQ(form.Ball.Top, GetParam().top - 2);
    if (GetParam().lost)
        EXPECT_THAT(kit.messages, ElementsAre("Game Over"));
    else
        EXPECT_THAT(kit.messages, IsEmpty());
    EXPECT_EQ(form.Timer1.Enabled(), !GetParam().lost);
}

INSTANTIATE_TEST_SUITE_P(Tops, RelaunchFromBelow,
                         ::testing::Values(LossCase{393, false}, LossCase{394, false},
                                           LossCase{395, true}, LossCase{396, true},
                                           LossCase{397, true}));

// ---- Wrap-around ----

TEST_F(Game, CoordinatesWrapAt32Bits) {
    // Adding 5 to the largest value wraps to the far left, so the left edge turns the ball and not
    // the right one.
    form.vars = {
        .Angle = 0, .Step = 0, .OriginX = std::numeric_limits<std::int32_t>::max(), .OriginY = 200};
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Left, std::numeric_limits<std::int32_t>::min() + 4);
    EXPECT_EQ(form.vars.Angle, 90) << "turned at the left edge";
}

TEST_F(Game, OnlyTheLow32BitsOfTheOffsetCount) {
    // 5 * 858993461 = 2^32 + 9.
    form.vars = {.Angle = 0, .Step = 858993460, .OriginX = 100, .OriginY = 200};
    // The handler first counts Step up to 858993461, and only the 9 is left of the product.
    form.Timer1Timer();
    EXPECT_EQ(form.Ball.Left, 109);
    EXPECT_EQ(form.Ball.Top, 200);
}

// Signed overflow is undefined in C++, so the game's counter and product have to be computed in a
// way that wraps.
TEST_F(Game, StepWrapsAt64Bits) {
    // The counter wraps to -2^63, and 5 times that wraps to -2^63 again,
    // whose low 32 bits are zero.
    form.vars = {.Angle = 0,
                 .Step = std::numeric_limits<std::int64_t>::max(),
                 .OriginX = 100,
                 .OriginY = 200};
    form.Timer1Timer();
    EXPECT_EQ(form.vars.Step, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(form.Ball.Left, 100);
    EXPECT_EQ(form.Ball.Top, 200);
}

// Products of 2^62 and more carry halves; they go to the even neighbour.
TEST_F(Game, HalvesRoundToEven) {
    // The cosine is just short of -1, which gives the products below a fraction. They lie between
    // 2^62 and 2^63, where a long double with a 64-bit mantissa has steps of exactly one half.
    const long double unit = std::cos(ToRadians(180));
    // Whether a product falls on a half depends on the library's cosine, so the loop looks for
    // one. Halves above an even number are checked too, but the search goes on until one above an
    // odd number has been; without one the test is skipped, not failed.
    for (std::int64_t step = (std::int64_t{1} << 60) + 1; step < (std::int64_t{1} << 60) + 64;
         ++step) {
        const long double product = unit * static_cast<long double>(step * 5);
        const long double below = std::floor(product);
        if (product - below != 0.5L) continue;
        const auto low = static_cast<std::int64_t>(below);
        const std::int64_t even = low % 2 == 0 ? low : low + 1;
        form.vars = {.Angle = 180, .Step = step - 1, .OriginX = 100, .OriginY = 200};
        form.Timer1Timer();
        // Only the low 32 bits of the offset count, and the sum is widened so that it cannot
        // overflow in the test.
        EXPECT_EQ(form.Ball.Left,
                  static_cast<std::int32_t>(100 + std::int64_t{static_cast<std::int32_t>(even)}))
            << "step " << step << ", product " << static_cast<double>(product);
        if (low % 2 != 0) return;  // the case that tells halves-to-even from halves-up
    }
    GTEST_SKIP() << "no odd half near 2^60 with this maths library";
}

}  // namespace
}  // namespace quendar::testing
