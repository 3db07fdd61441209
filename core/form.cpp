#include "form.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quendar {

namespace {

// Coordinates are 32-bit and the flight counters 64-bit, and both wrap as
// two's complement when pushed past their range (a flight left to run for
// years); C++20 makes both conversions well defined.
constexpr std::int32_t Add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) + b);
}
constexpr std::int64_t Add64(std::int64_t a, std::int64_t b) {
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
    if (!(r >= -kLimit && r < kLimit)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

template <typename Table>
const auto& Row(const Table& table, auto id) {
    return table.at(IndexOf(id));
}

}  // namespace

// The game's own pi, short of the true value in the seventh decimal.
constexpr long double kPi = 3.141593L;

long double ToRadians(std::int32_t degrees) {
    return degrees * kPi / 180;
}

Timer::Timer(TimerId id, Services& services)
    : id_(id),
      interval_(LayoutOf(id).Interval),
      enabled_(LayoutOf(id).Enabled),
      services_(&services) {}

TForm1::TForm1(Services& services)
    : services_(services),
      ClientWidth(kWindowLayout.ClientWidth),
      ClientHeight(kWindowLayout.ClientHeight),
      trigDegrees_(0),
      cos_(std::cos(ToRadians(0))),
      sin_(std::sin(ToRadians(0))) {
    for (const ElementId id : AllOf<ElementId>()) {
        const LayoutEntry& e = LayoutOf(id);
        ElementOf(id) = Element{e.Left, e.Top, e.Width, e.Height, e.Visible};
    }
}

Element& TForm1::ElementOf(ElementId id) { return this->*Row(kElements, id).Member; }
const Element& TForm1::ElementOf(ElementId id) const { return this->*Row(kElements, id).Member; }
Timer& TForm1::TimerOf(TimerId id) { return this->*Row(kTimers, id).Member; }
const Timer& TForm1::TimerOf(TimerId id) const { return this->*Row(kTimers, id).Member; }
void TForm1::RunTimer(TimerId id) { (this->*Row(kTimers, id).Handler)(); }

// ---- Set-up and shared steps ----

void TForm1::FormCreate() {
    services_.Randomize();
    services_.SetScreenCursor(kEmptyCursor);
    Panel2.Width = kFullLife;
    RestBall();
}

void TForm1::RestBall() {
    Ball.Left = Add(Board.Left, kBallRestOffset);
    Ball.Top = Add(Board.Top, -std::int64_t{Ball.Height});
}

// Every launch sets off up and to the right.
constexpr std::int64_t kLaunchHeading = 330;

void TForm1::LaunchBall() {
    vars.Angle = kLaunchHeading;
    vars.Step = 0;
    vars.OriginX = Ball.Left;
    vars.OriginY = Ball.Top;
    Timer1.SetEnabled(true);
}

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
    services_.ShowMessage(text);
    Image2.Visible = false;
    Panel2.Width = kFullLife;
}

// ---- Ball flight ----

constexpr std::int64_t kBallSpeed = 5;  // pixels a step along the heading
// The ball is caught while its bottom edge is within this many pixels below
// the paddle's top edge.
constexpr std::int32_t kCatchDepth = 5;
// Caught with its left edge this far from the paddle's left end, inclusive,
// the ball goes off steeply; elsewhere on the paddle, shallowly.
constexpr std::int32_t kSteepFrom = 20, kSteepTo = 40;
constexpr std::int64_t kSteepRight = 300, kShallowRight = 345;
constexpr std::int64_t kSteepLeft = 240, kShallowLeft = 195;
// The ball meets the skull when its box, widened by this on every side,
// touches the skull's box.
constexpr std::int32_t kSkullReach = 2;
// Headings off the skull: up-right, up-left, and down when it came from below.
constexpr std::int64_t kOffSkullUpRight = 300, kOffSkullUpLeft = 210, kOffSkullDown = 120;

void TForm1::Timer1Timer() {
    Variables& v = vars;
    if (v.Angle < 0) v.Angle += 360;
    v.Angle %= 360;
    v.Step = Add64(v.Step, 1);

    const long double distance = static_cast<long double>(Mul64(v.Step, kBallSpeed));
    if (const auto degrees = static_cast<std::int32_t>(v.Angle); degrees != trigDegrees_) {
        const long double radians = ToRadians(degrees);
        cos_ = std::cos(radians);
        sin_ = std::sin(radians);
        trigDegrees_ = degrees;
    }
    Ball.Left = Add(v.OriginX, static_cast<std::int32_t>(Round(cos_ * distance)));
    Ball.Top = Add(v.OriginY, static_cast<std::int32_t>(Round(sin_ * distance)));

    const std::int64_t m = v.Angle % 90;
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
    } else if (Board.Top <= ballBottom && ballBottom <= Add(Board.Top, kCatchDepth) &&
               Board.Left <= Ball.Left && Ball.Left < Add(Board.Left, Board.Width)) {
        // Only the ball's left edge counts, measured from the paddle's left end.
        const bool steep = Add(Board.Left, kSteepFrom) <= Ball.Left &&
                           Ball.Left <= Add(Board.Left, kSteepTo);
        Restart();
        if (v.Angle < 90)
            v.Angle = steep ? kSteepRight : kShallowRight;
        else
            v.Angle = steep ? kSteepLeft : kShallowLeft;
    }

    if (Add(Add(Ball.Left, Ball.Width), kSkullReach) >= Image1.Left &&
        Add(Image1.Left, Image1.Width) >= Add(Ball.Left, -kSkullReach) &&
        Add(ballBottom, kSkullReach) >= Image1.Top &&
        Add(Image1.Top, Image1.Height) >= Add(Ball.Top, -kSkullReach)) {
        Restart();
        if (v.Angle > 0 && v.Angle < 90)
            v.Angle = kOffSkullUpRight;
        else if (v.Angle > 90 && v.Angle < 180)
            v.Angle = kOffSkullUpLeft;
        else if (v.Angle > 180 && v.Angle < 270)
            v.Angle = Add(ballBottom, kSkullReach) >= Add(Image1.Top, Image1.Height)
                          ? kOffSkullDown
                          : kOffSkullUpRight;
        else
            v.Angle = kOffSkullUpLeft;
        Vurdu();
    }

    if (Ball.Top > ClientHeight) EndGame(kLostBall);
}

// ---- Target and life bar ----

// The skull wanders within this margin of the left, right and top edges, and
// no lower than this top.
constexpr std::int32_t kWanderMargin = 50, kWanderLowest = 200;
constexpr std::int32_t kSkullStep = 2;  // pixels a tick
constexpr std::int32_t kDirections = 4;  // right, left, down, up

void TForm1::Timer2Timer() {
    Element& skull = Image1;
    switch (vars.Direction) {
        case 0:
            if (Add(skull.Left, skull.Width) < Add(ClientWidth, -kWanderMargin)) {
                skull.Left = Add(skull.Left, kSkullStep);
                return;
            }
            break;
        case 1:
            if (skull.Left > kWanderMargin) {
                skull.Left = Add(skull.Left, -kSkullStep);
                return;
            }
            break;
        case 2:
            if (skull.Top < kWanderLowest) {
                skull.Top = Add(skull.Top, kSkullStep);
                return;
            }
            break;
        case 3:
            if (skull.Top > kWanderMargin) {
                skull.Top = Add(skull.Top, -kSkullStep);
                return;
            }
            break;
        default:
            return;
    }
    // Blocked at a side of the box: draw again, which may block again.
    vars.Direction = static_cast<std::uint8_t>(services_.Random(kDirections));
}

void TForm1::Timer3Timer() {
    vars.Direction = static_cast<std::uint8_t>(services_.Random(kDirections));
}

void TForm1::Vurdu() {
    Panel2.Width = Add(Panel2.Width, -kLifePerHit);
    if (Panel2.Width == 0) EndGame(kWon);
}

// ---- Fire drops ----

// A flame is let go at this offset from the skull's top-left corner.
constexpr std::int32_t kReleaseX = 25, kReleaseY = 40;
constexpr std::int32_t kFlameFall = 5;  // pixels a tick
// It lands while its bottom edge is within this many pixels below the
// paddle's top edge; further down it has passed the paddle.
constexpr std::int32_t kLandingBand = 35;

void TForm1::Timer4Timer() {
    Image2.Top = Add(Image2.Top, kFlameFall);
    const std::int32_t flameBottom = Add(Image2.Top, Image2.Height);
    if (Board.Top <= flameBottom && flameBottom <= Add(Board.Top, kLandingBand) &&
        Add(Image2.Left, Image2.Width) >= Board.Left && Image2.Left < Add(Board.Left, Board.Width))
        EndGame(kBurnt);
}

void TForm1::Timer5Timer() {
    Image2.Left = Add(Image1.Left, kReleaseX);
    Image2.Top = Add(Image1.Top, kReleaseY);
    Image2.Visible = true;
    Timer4.SetEnabled(true);
}

// ---- Player controls ----

constexpr std::int32_t kArrowStep = 10;  // pixels the paddle moves a key press

void TForm1::FormKeyDown(std::uint16_t Key, ShiftState) {
    switch (static_cast<quendar::Key>(Key)) {
        case quendar::Key::Right:
            if (Add(Board.Left, Board.Width) < ClientWidth) Board.Left = Add(Board.Left, kArrowStep);
            if (!Timer1.Enabled()) RestBall();
            break;
        case quendar::Key::Left:
            if (Board.Left > 0) Board.Left = Add(Board.Left, -kArrowStep);
            if (!Timer1.Enabled()) RestBall();
            break;
        case quendar::Key::Enter:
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
    if (!Timer1.Enabled()) RestBall();
}

// ---- Pointer routing ----

bool ReachesForm(const TForm1& form, std::int64_t X, std::int64_t Y) {
    if (X < 0 || X >= form.ClientWidth || Y < 0 || Y >= form.ClientHeight) return false;
    // A picture or panel catches the pointer over its whole box, a picture's
    // transparent parts included; a hidden one catches nothing.
    for (const ElementId id : AllOf<ElementId>())
        if (const Element& e = form.ElementOf(id); e.Visible && e.Contains(X, Y)) return false;
    return true;
}

}  // namespace quendar
