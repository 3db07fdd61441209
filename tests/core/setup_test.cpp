// Creation, the shared steps and the end of a game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "fake_services.h"
#include "form.h"

namespace quendar::testing {
namespace {

using ::testing::ElementsAre;

// A stored element's box and visibility, as the form starts with them.
Element StoredElement(ElementId id) {
    const LayoutEntry& e = LayoutOf(id);
    return {e.Left, e.Top, e.Width, e.Height, e.Visible};
}

// The form is const and only built, never created with FormCreate, so what is read here comes from
// the constructor alone.
TEST(Creation, ElementsAndTimersComeFromTheStoredLayout) {
    FakeServices kit;
    const TForm1 form(kit);
    for (const ElementId id : AllOf<ElementId>())
        EXPECT_EQ(form.ElementOf(id), StoredElement(id)) << NameOf(id);
    EXPECT_EQ(form.ClientWidth, kWindowLayout.ClientWidth);
    EXPECT_EQ(form.ClientHeight, kWindowLayout.ClientHeight);

    for (const TimerId id : AllOf<TimerId>()) {
        const Timer& timer = form.TimerOf(id);
        EXPECT_EQ(timer.Id(), id);
        EXPECT_EQ(timer.Interval(), LayoutOf(id).Interval) << NameOf(id);
        EXPECT_EQ(timer.Enabled(), LayoutOf(id).Enabled) << NameOf(id);
    }
    EXPECT_EQ(form.vars, Variables{});
    EXPECT_TRUE(kit.log.empty()) << "building the form must not call the toolkit";
}

// The tables bind each id to its member, its handler and its stored entry.
TEST(Tables, EachIdNamesItsOwnMemberHandlerAndStoredEntry) {
    FakeServices kit;
    TForm1 form(kit);
    // The rows stand in the enum's order, because the names below are matched to them by position.
    const std::pair<ElementId, Element*> elements[] = {
        {ElementId::Board, &form.Board},   {ElementId::Ball, &form.Ball},
        {ElementId::Image1, &form.Image1}, {ElementId::Image2, &form.Image2},
        {ElementId::Panel1, &form.Panel1}, {ElementId::Panel2, &form.Panel2},
    };
    const char* const elementNames[] = {"Board", "Ball", "Image1", "Image2", "Panel1", "Panel2"};
    // ASSERT, not EXPECT: the loop indexes both arrays up to kElementCount, so a new element
    // without a row here must end the test before it reads past the end.
    ASSERT_EQ(std::size(elements), kElementCount);
    for (std::size_t i = 0; i < kElementCount; ++i) {
        const auto [id, member] = elements[i];
        EXPECT_EQ(&form.ElementOf(id), member) << elementNames[i];
        EXPECT_EQ(NameOf(id), elementNames[i]);
    }

    // Each timer's handler, told apart by what it does first to a fresh form.
    const char* const timerNames[] = {"Timer1", "Timer2", "Timer3", "Timer4", "Timer5"};
    const Timer* timers[] = {&form.Timer1, &form.Timer2, &form.Timer3, &form.Timer4, &form.Timer5};
    ASSERT_EQ(std::size(timers), kTimerCount);
    for (const TimerId id : AllOf<TimerId>()) {
        EXPECT_EQ(&form.TimerOf(id), timers[IndexOf(id)]) << timerNames[IndexOf(id)];
        EXPECT_EQ(form.TimerOf(id).Id(), id);
        EXPECT_EQ(NameOf(id), timerNames[IndexOf(id)]);
    }
    // With the source fixed at 0, the direction Timer3 draws below is known beforehand.
    kit.source = [] { return 0; };
    // The order of the handlers matters from here on: Timer5 places the flame 40 below the skull's
    // top, and one Timer4 tick then adds 5, which gives the 40 + 5 checked next.
    form.RunTimer(TimerId::Timer5);
    EXPECT_TRUE(form.Image2.Visible) << "Timer5 releases a flame";
    form.RunTimer(TimerId::Timer4);
    EXPECT_EQ(form.Image2.Top, LayoutOf(ElementId::Image1).Top + 40 + 5) << "Timer4 lets it fall";
    // Set to something other than 0 first, so that the 0 drawn shows up as a change. That 0 then
    // stays in place for Timer2, whose tick moves the skull by +2.
    form.vars.Direction = 1;
    form.RunTimer(TimerId::Timer3);
    EXPECT_EQ(form.vars.Direction, 0) << "Timer3 draws a direction";
    form.RunTimer(TimerId::Timer2);
    EXPECT_EQ(form.Image1.Left, LayoutOf(ElementId::Image1).Left + 2) << "Timer2 moves the skull";
    // Launching sets Step to 0, so a single flight tick must leave it at 1.
    form.LaunchBall();
    form.RunTimer(TimerId::Timer1);
    EXPECT_EQ(form.vars.Step, 1) << "Timer1 flies the ball";
}

// An id past the tables is a programming error, never some timer or element.
TEST(Tables, AnIdPastTheTablesThrows) {
    FakeServices kit;
    TForm1 form(kit);
    // Count is the first value past the last real id and 200 lies far beyond it; both have to be
    // refused, and without a toolkit call on the way.
    EXPECT_THROW(form.TimerOf(TimerId::Count), std::out_of_range);
    EXPECT_THROW(form.TimerOf(static_cast<TimerId>(200)), std::out_of_range);
    EXPECT_THROW(form.RunTimer(TimerId::Count), std::out_of_range);
    EXPECT_THROW(form.ElementOf(ElementId::Count), std::out_of_range);
    EXPECT_TRUE(kit.log.empty());
}

TEST(Creation, FormCreateSeedsHidesThePointerFillsTheBarAndRestsTheBall) {
    FakeServices kit;
    TForm1 form(kit);
    form.FormCreate();
    // ElementsAre fixes the order as well as the content: seeding comes first, and nothing else is
    // called, not even a timer switch.
    EXPECT_THAT(kit.log, ElementsAre("randomize", "cursor -1"));
    EXPECT_EQ(form.Panel2.Width, kFullLife);
    const Element board = StoredElement(ElementId::Board), ball = StoredElement(ElementId::Ball);
    // Its bottom edge on the paddle's top.
    EXPECT_EQ(form.Ball, (Element{board.Left + kBallRestOffset, board.Top - ball.Height, ball.Width,
                                  ball.Height, true}));
    EXPECT_EQ(form.Board, board);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.Timer4.Enabled());
    EXPECT_EQ(form.vars, Variables{});
}

TEST_F(Game, RestBallSitsOnThePaddleWhateverTheSizes) {
    // The rest place is worked out from the current boxes, not the stored ones: -30 + 50 = 20
    // across and 200 - 12 = 188 down. The paddle's negative Left is not clamped, and the ball's
    // old Left of 999 plays no part.
    form.Board.Left = -30;
    form.Board.Top = 200;
    form.Ball.Height = 12;
    form.Ball.Left = 999;
    form.RestBall();
    EXPECT_EQ(form.Ball.Left, 20);
    EXPECT_EQ(form.Ball.Top, 188);
}

TEST_F(Game, LaunchStartsFromWhereverTheBallLies) {
    form.Ball.Left = 200;
    form.Ball.Top = 396;
    // Each field starts with a value a launch would not give it, so the check shows which ones are
    // overwritten (Angle, Step and the origin) and that Direction is kept.
    form.vars = {.Angle = 17, .Step = 9, .OriginX = 1, .OriginY = 2, .Direction = 3};
    form.LaunchBall();
    EXPECT_EQ(form.vars,
              (Variables{.Angle = 330, .Step = 0, .OriginX = 200, .OriginY = 396, .Direction = 3}));
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_THAT(kit.log, ElementsAre("timer1 on"));
}

TEST_F(Game, RestartBeginsALegWithoutMovingTheBallOrTurningIt) {
    // A place left of the window's edge is taken as the origin unchanged. Unlike a launch, a
    // restart keeps the Angle, here 195.
    form.Ball.Left = -4;
    form.Ball.Top = 401;
    form.vars = {.Angle = 195, .Step = 12, .OriginX = 1, .OriginY = 2, .Direction = 1};
    form.Restart();
    EXPECT_EQ(form.vars,
              (Variables{.Angle = 195, .Step = 0, .OriginX = -4, .OriginY = 401, .Direction = 1}));
    EXPECT_EQ(form.Ball.Left, -4);
    EXPECT_EQ(form.Ball.Top, 401);
}

TEST_F(Game, TimerSwitchReportsOnlyRealChanges) {
    // Timer4 is already off and Timer2 already on at this point, so neither call may reach the
    // toolkit.
    form.Timer4.SetEnabled(false);
    form.Timer2.SetEnabled(true);
    EXPECT_TRUE(kit.log.empty());
    form.Timer4.SetEnabled(true);
    form.Timer4.SetEnabled(true);
    form.Timer4.SetEnabled(false);
    EXPECT_THAT(kit.log, ElementsAre("timer4 on", "timer4 off"));
}

// The box's event loop keeps other timers ticking, so the flight and fall
// must be off before it opens, and the flame and bar restored only after.
TEST_F(Game, EndGameStopsTheTimersBeforeTheMessageAndRestoresAfterIt) {
    // Launching turns Timer1 on and releasing a flame turns Timer4 on, so EndGame has both to
    // switch off; a timer already off would log nothing.
    form.LaunchBall();
    form.Timer5Timer();
    form.Panel2.Width = 140;
    form.Ball.Left = 77;
    form.Image1.Left = 123;
    form.vars.Direction = 2;
    const Variables vars = form.vars;
    kit.log.clear();

    // Runs while the box is open, the only moment at which the state between stopping the timers
    // and restoring the flame and bar can be seen.
    kit.whileOpen.push_back([&] {
        EXPECT_FALSE(form.Timer1.Enabled());
        EXPECT_FALSE(form.Timer4.Enabled());
        EXPECT_TRUE(form.Image2.Visible) << "flame hidden before the box was dismissed";
        EXPECT_EQ(form.Panel2.Width, 140) << "bar refilled before the box was dismissed";
    });
    form.EndGame("Game Over");

    EXPECT_THAT(kit.log,
                ElementsAre("timer1 off", "timer4 off", "message Game Over", "box closed"));
    EXPECT_FALSE(form.Image2.Visible);
    EXPECT_EQ(form.Panel2.Width, kFullLife);
    // EndGame leaves the flight variables, ball, paddle and skull as they are; resting the ball
    // again is not part of it.
    EXPECT_EQ(form.vars, vars);
    EXPECT_EQ(form.Ball.Left, 77);
    EXPECT_EQ(form.Board.Left, LayoutOf(ElementId::Board).Left);
    EXPECT_EQ(form.Image1.Left, 123);
}

// A flame released while the box is open keeps falling, hidden, after the
// box is dismissed, and can still end the game.
TEST_F(Game, FlameReleasedDuringTheBoxFallsOnHiddenAfterIt) {
    form.Image1.Left = 0;  // releases the flame over the paddle at 25..57
    kit.whileOpen.push_back([&] { form.Timer5Timer(); });
    form.EndGame("Game Over");
    // EndGame switches Timer4 off before the box opens and does not touch it afterwards, so a
    // switch-on made meanwhile survives. Only the flame's visibility is reset.
    EXPECT_TRUE(form.Timer4.Enabled());
    EXPECT_FALSE(form.Image2.Visible);
    EXPECT_EQ(form.Panel2.Width, kFullLife);

    int ticks = 0;
    // The limit of 100 keeps a flame that never lands from hanging the test.
    while (form.Timer4.Enabled() && ticks < 100) {
        form.Timer4Timer();
        ++ticks;
    }
    // From top 102, bottom 135: the bottom first reaches 362 on the 46th tick.
    EXPECT_EQ(ticks, 46);
    EXPECT_THAT(kit.messages, ElementsAre("Game Over", "Game Over!"));
}

TEST_F(Game, FlameLandingDuringTheBoxOpensASecondBoxOverTheFirst) {
    form.LaunchBall();
    form.Panel2.Width = 200;
    kit.log.clear();
    // One callback is queued for two boxes: the outer one runs it and the inner one finds none, so
    // the nesting stops at two.
    kit.whileOpen.push_back([&] {
        form.Timer5Timer();
        // The bottom edge is 5 above the paddle's top and a tick moves it 5, so it ends exactly
        // level, which already counts as landing.
        form.Image2.Top = form.Board.Top - form.Image2.Height - 5;  // lands on the next tick
        form.Image2.Left = 50;
        kit.log.push_back("tick");
        // Returns only once the inner box has closed, so the checks after it see the inner
        // EndGame's restoring while the outer box is still open.
        form.Timer4Timer();
        EXPECT_FALSE(form.Image2.Visible) << "the inner box restored the flame";
        EXPECT_EQ(form.Panel2.Width, kFullLife);
    });
    form.EndGame("Congratulations. You win!");

    EXPECT_THAT(kit.messages, ElementsAre("Congratulations. You win!", "Game Over!"));
    EXPECT_EQ(kit.maxOpenBoxes, 2);
    // Each EndGame logs only the timer that was running: Timer1 for the outer one, and Timer4,
    // started beneath its box, for the inner one.
    EXPECT_THAT(kit.log,
                ElementsAre("timer1 off", "message Congratulations. You win!", "timer4 on", "tick",
                            "timer4 off", "message Game Over!", "box closed", "box closed"));
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.Timer4.Enabled());
    EXPECT_FALSE(form.Image2.Visible);
    EXPECT_EQ(form.Panel2.Width, kFullLife);
}

}  // namespace
}  // namespace quendar::testing
