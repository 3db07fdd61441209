/*
 * Runs the rules of play on one shared set of elements and variables, which the timer and input
 * handlers change in turn. Whether Timer1 runs is the mark of a ball in flight: while it is off,
 * the paddle carries the ball and a key or click launches it. Skull hits shorten the bar through
 * Vurdu, and a lost ball, an empty bar or a burnt paddle all finish in EndGame. FormCreate has to
 * run before play, since it fills the bar and rests the ball.
 */
#include "main.h"

#include <cmath>
#include <limits>

namespace quendar {

namespace {

// Coordinates wrap as 32-bit two's complement and the flight counters as
// 64-bit, as the original integer types do; C++20 makes both conversions
// well defined.
constexpr std::int32_t Add(std::int32_t a, std::int64_t b) {
    // The sum is formed in 64 bits, where the operands used here cannot overflow, and only the
    // narrowing wraps: 2147483647 + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) + b);
}
constexpr std::int64_t Add64(std::int64_t a, std::int64_t b) {
    // Unsigned arithmetic wraps by definition; the same overflow in signed types would be
    // undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t Mul64(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Round to the nearest integer, halves to even. Out of range gives the
// "integer indefinite" value, as the x87 store does.
std::int64_t Round(long double x) {
    constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
    const long double r = std::rintl(x);                    // default mode: halves to even
    // Written as a negation so that NaN, which fails both comparisons, ends here too. The upper
    // bound is exclusive because 2^63 is one more than the type holds.
    if (!(r >= -kLimit && r < kLimit)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

Element ElementOf(const LayoutEntry& e) {
    return Element{e.Left, e.Top, e.Width, e.Height, e.Visible};
}

}  // namespace

long double ToRadians(std::int32_t degrees) {
    return degrees * 3.141593L / 180;
}

// Timers the layout has enabled are not reported to the toolkit here; only SetEnabled reports. The
// cached heading 0 matches its cosine and sine, so the cache is valid before the first step.
TForm1::TForm1(Toolkit& toolkit)
    : Board(ElementOf(LayoutOf("Board"))),
      Ball(ElementOf(LayoutOf("Ball"))),
      Timer1(1, LayoutOf("Timer1").Interval, LayoutOf("Timer1").Enabled, toolkit),
      Image1(ElementOf(LayoutOf("Image1"))),
      Timer2(2, LayoutOf("Timer2").Interval, LayoutOf("Timer2").Enabled, toolkit),
      Timer3(3, LayoutOf("Timer3").Interval, LayoutOf("Timer3").Enabled, toolkit),
      Image2(ElementOf(LayoutOf("Image2"))),
      Timer4(4, LayoutOf("Timer4").Interval, LayoutOf("Timer4").Enabled, toolkit),
      Timer5(5, LayoutOf("Timer5").Interval, LayoutOf("Timer5").Enabled, toolkit),
      Panel1(ElementOf(LayoutOf("Panel1"))),
      Panel2(ElementOf(LayoutOf("Panel2"))),
      ClientWidth(kWindowLayout.ClientWidth),
      ClientHeight(kWindowLayout.ClientHeight),
      toolkit_(toolkit),
      trigDegrees_(0),
      cos_(std::cos(ToRadians(0))),
      sin_(std::sin(ToRadians(0))) {}

// ---- Set-up and shared steps ----

void TForm1::FormCreate() {
    toolkit_.Randomize();
    toolkit_.SetScreenCursor(-1);
    // Replaces the stored width of 201 with a full bar.
    Panel2.Width = kFullLife;
    RestBall();
}

// With the paddle at its stored 8, 362 and a ball 7 high, the ball rests at 58, 355.
void TForm1::RestBall() {
    Ball.Left = Add(Board.Left, kBallRestOffset);
    Ball.Top = Add(Board.Top, -std::int64_t{Ball.Height});
}

void TForm1::LaunchBall() {
    // The y axis points down, so 330 is up and to the right. The whole leg is set before the timer
    // starts, and its first tick needs it.
    vars.Angle = 330;
    vars.Step = 0;
    vars.OriginX = Ball.Left;
    vars.OriginY = Ball.Top;
    Timer1.SetEnabled(true);
}

// Flight places are counted from the origin, so a new heading with the old count would throw the
// ball: after 40 steps the next would land 205 pixels from the old origin.
void TForm1::Restart() {
    vars.Step = 0;
    vars.OriginX = Ball.Left;
    vars.OriginY = Ball.Top;
}

// The timers stop before the box opens, since its event loop keeps the
// others ticking; the flame and bar are restored only once it is dismissed.
void TForm1::EndGame(std::string_view text) {
    Timer1.SetEnabled(false);
    Timer4.SetEnabled(false);
    toolkit_.ShowMessage(text);
    Image2.Visible = false;
    // The ball is not moved here; with Timer1 off, the next paddle move rests it.
    Panel2.Width = kFullLife;
}

// ---- Ball flight ----

void TForm1::Timer1Timer() {
    Variables& v = vars;
    // The remainder keeps the sign of its left operand, so a negative heading is lifted first. A
    // turn that gave 360 becomes 0 on the next line.
    if (v.Angle < 0) v.Angle += 360;
    v.Angle %= 360;
    v.Step = Add64(v.Step, 1);

    const long double distance = static_cast<long double>(Mul64(v.Step, 5));
    if (const auto degrees = static_cast<std::int32_t>(v.Angle); degrees != trigDegrees_) {
        const long double radians = ToRadians(degrees);
        cos_ = std::cos(radians);
        sin_ = std::sin(radians);
        trigDegrees_ = degrees;
    }
    // From a launch at 58, 355 with heading 330, step 2 is 10 pixels out: 8.66 rounds to 9 and the
    // sine gives -5, so the ball is at 67, 350.
    Ball.Left = Add(v.OriginX, static_cast<std::int32_t>(Round(cos_ * distance)));
    Ball.Top = Add(v.OriginY, static_cast<std::int32_t>(Round(sin_ * distance)));

    // The heading's part within its quarter circle, from which the edges mirror it: at the top 330
    // has m = 60 and becomes 30, at the right 30 becomes 150, at the left 210 becomes 330.
    const std::int64_t m = v.Angle % 90;
    // Turns leave the ball in place, so this also serves the skull test. The paddle catches six
    // rows, 362 to 367 at its stored place, which a step of 5 cannot jump over.
    const std::int32_t ballBottom = Add(Ball.Top, Ball.Height);
    if (Ball.Top < 0) {
        Restart();
        v.Angle = v.Angle <= 270 ? 180 - m : 90 - m;
    } else if (Ball.Left > Add(ClientWidth, -std::int64_t{Ball.Width})) {
        Restart();
        v.Angle = v.Angle <= 270 ? 180 - m : 270 - m;
    } else if (Ball.Left < 0) {
        Restart();
        v.Angle = v.Angle <= 180 ? 90 - m : 360 - m;
    } else if (Board.Top <= ballBottom && ballBottom <= Add(Board.Top, 5) &&
               Board.Left <= Ball.Left && Ball.Left < Add(Board.Left, Board.Width)) {
        // Only the ball's left edge counts, measured from the paddle's left end.
        const bool middle = Add(Board.Left, 20) <= Ball.Left && Ball.Left <= Add(Board.Left, 40);
        Restart();
        // A ball going down and right leaves up and right, steeply from the middle and flatly from
        // the ends; other headings leave up and left. With the paddle at 8, the middle is a ball
        // at 28 to 48.
        if (v.Angle < 90)
            v.Angle = middle ? 300 : 345;
        else
            v.Angle = middle ? 240 : 195;
    }

    // The ball widened by 2 pixels on every side against the skull's box.
    if (Add(Add(Ball.Left, Ball.Width), 2) >= Image1.Left &&
        Add(Image1.Left, Image1.Width) >= Add(Ball.Left, -2) &&
        Add(ballBottom, 2) >= Image1.Top && Add(Image1.Top, Image1.Height) >= Add(Ball.Top, -2)) {
        Restart();
        // An edge or paddle turn in this same step has already changed Angle, and this choice
        // starts from the new value. A ball going up and left is sent down at 120 if it reaches
        // the skull's bottom edge, otherwise up and right at 300. The last branch takes headings
        // above 270 and the exact quarter turns.
        if (v.Angle > 0 && v.Angle < 90)
            v.Angle = 300;
        else if (v.Angle > 90 && v.Angle < 180)
            v.Angle = 210;
        else if (v.Angle > 180 && v.Angle < 270)
            v.Angle = Add(ballBottom, 2) >= Add(Image1.Top, Image1.Height) ? 120 : 300;
        else
            v.Angle = 210;
        // Comes after the turn is complete, because the last hit opens a box and other handlers
        // may run before it returns.
        Vurdu();
    }

    // No edge turns the ball at the bottom, so it is lost once its top has passed the client
    // height.
    if (Ball.Top > ClientHeight) EndGame(kLostBall);
}

// ---- Target and life bar ----

void TForm1::Timer2Timer() {
    Element& skull = Image1;
    switch (vars.Direction) {
        case 0:
            // A move returns at once; only a blocked one falls through to the new draw. The limit
            // is tested before the step: from the stored place the right side goes 137, 139 and so
            // on to 319, then stops at 321, one past the limit of 320.
            if (Add(skull.Left, skull.Width) < Add(ClientWidth, -50)) {
                skull.Left = Add(skull.Left, 2);
                return;
            }
            break;
        case 1:
            if (skull.Left > 50) {
                skull.Left = Add(skull.Left, -2);
                return;
            }
            break;
        case 2:
            if (skull.Top < 200) {
                skull.Top = Add(skull.Top, 2);
                return;
            }
            break;
        case 3:
            if (skull.Top > 50) {
                skull.Top = Add(skull.Top, -2);
                return;
            }
            break;
        // Random(4) gives 0 to 3, so this holds only for a Direction set elsewhere; the skull then
        // stands still until Timer3 draws.
        default:
            return;
    }
    // Blocked at a side of the box: draw again, which may block again.
    vars.Direction = static_cast<std::uint8_t>(toolkit_.Random(4));
}

void TForm1::Timer3Timer() {
    vars.Direction = static_cast<std::uint8_t>(toolkit_.Random(4));
}

void TForm1::Vurdu() {
    Panel2.Width = Add(Panel2.Width, -kLifePerHit);
    // The bar starts at 370 and loses 10 a hit, so the 37th lands exactly on 0. A full width that
    // is no multiple of the loss would step over this test.
    if (Panel2.Width == 0) EndGame(kWon);
}

// ---- Fire drops ----

void TForm1::Timer4Timer() {
    // Dropped from the skull's stored place, the flame's bottom starts at 135 and enters the
    // paddle's band, 362 to 397, at 365 on the 46th tick. It stays there for several ticks, so a
    // paddle moved under it late still burns.
    Image2.Top = Add(Image2.Top, 5);
    const std::int32_t flameBottom = Add(Image2.Top, Image2.Height);
    if (Board.Top <= flameBottom && flameBottom <= Add(Board.Top, 35) &&
        Add(Image2.Left, Image2.Width) >= Board.Left && Image2.Left < Add(Board.Left, Board.Width))
        EndGame(kBurnt);
}

// A flame still falling is taken back to the skull; switching on a timer already running then
// changes nothing.
void TForm1::Timer5Timer() {
    Image2.Left = Add(Image1.Left, 25);
    Image2.Top = Add(Image1.Top, 40);
    Image2.Visible = true;
    Timer4.SetEnabled(true);
}

// ---- Player controls ----

void TForm1::FormKeyDown(std::uint16_t Key, ShiftState) {
    // The side limits are tested before the step of 10, so the paddle can pass an edge by up to 9
    // pixels: from 8, the left key takes it to -2.
    switch (Key) {
        case kKeyRight:
            if (Add(Board.Left, Board.Width) < ClientWidth) Board.Left = Add(Board.Left, 10);
            if (!Timer1.Enabled()) RestBall();
            break;
        case kKeyLeft:
            if (Board.Left > 0) Board.Left = Add(Board.Left, -10);
            if (!Timer1.Enabled()) RestBall();
            break;
        case kKeyEnter:
            if (!Timer1.Enabled()) LaunchBall();
            break;
        default:
            break;
    }
}

void TForm1::FormMouseDown(MouseButton, ShiftState, std::int32_t, std::int32_t) {
    if (!Timer1.Enabled()) LaunchBall();
}

void TForm1::FormMouseMove(ShiftState, std::int32_t X, std::int32_t) {
    // The pointer holds the paddle's left end, not its middle.
    if (Add(X, Board.Width) < ClientWidth)
        Board.Left = X;
    else
        Board.Left = Add(ClientWidth, -std::int64_t{Board.Width});
    // A resting ball follows the paddle; one in flight is left alone.
    if (!Timer1.Enabled()) RestBall();
}

// ---- Timers by number ----

Timer& TForm1::TimerByNumber(int number) {
    switch (number) {
        case 1: return Timer1;
        case 2: return Timer2;
        case 3: return Timer3;
        case 4: return Timer4;
        // Any number outside 1 to 4 gives Timer5, whereas RunTimer ignores numbers it does not
        // know.
        default: return Timer5;
    }
}

void TForm1::RunTimer(int number) {
    switch (number) {
        case 1: Timer1Timer(); break;
        case 2: Timer2Timer(); break;
        case 3: Timer3Timer(); break;
        case 4: Timer4Timer(); break;
        case 5: Timer5Timer(); break;
        default: break;
    }
}

// ---- Pointer routing ----

bool ReachesForm(const TForm1& form, std::int64_t X, std::int64_t Y) {
    // Both upper bounds are exclusive: with a client area of 370 by 392 the last point inside is
    // 369, 391.
    if (X < 0 || X >= form.ClientWidth || Y < 0 || Y >= form.ClientHeight) return false;
    // A picture catches the pointer over its whole box, transparent parts
    // included; a hidden one catches nothing.
    for (const Element* picture : {&form.Board, &form.Ball, &form.Image1, &form.Image2})
        if (picture->Visible && picture->Contains(X, Y)) return false;
    // The bottom bar.
    for (const Element* panel : {&form.Panel1, &form.Panel2})
        if (panel->Visible && panel->Contains(X, Y)) return false;
    return true;
}

}  // namespace quendar
