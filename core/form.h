// The rules of play: the window `TForm1` with its elements, timers and
// variables as the game sees them, and the handlers that move them. Nothing
// here knows about a GUI toolkit; the few services the rules need come in
// through `Services`, which `Game` (game.h) gives once for every front-end.
// Every handler does its work on the elements, the variables and the two
// switched timers, and returns; an ending opens a message box before it
// returns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout.h"

namespace quendar {

// The elements the game places, in the window's declared order; `Count`
// counts them. Their names and stored places are in the layout table, the
// n-th picture or panel there being the n-th element here.
enum class ElementId : std::uint8_t { Board, Ball, Image1, Image2, Panel1, Panel2, Count };
// The timers, likewise matched in order with the layout's timers.
enum class TimerId : std::uint8_t { Timer1, Timer2, Timer3, Timer4, Timer5, Count };

inline constexpr std::size_t kElementCount = static_cast<std::size_t>(ElementId::Count);
inline constexpr std::size_t kTimerCount = static_cast<std::size_t>(TimerId::Count);

// An id as an index into its tables.
constexpr std::size_t IndexOf(ElementId id) { return static_cast<std::size_t>(id); }
constexpr std::size_t IndexOf(TimerId id) { return static_cast<std::size_t>(id); }

inline constexpr int kEmptyCursor = -1;

// What the rules ask of their surroundings: the toolkit's and run-time
// library's services. `Game` (game.h) is the one implementation; the rules'
// own tests fake it.
class Services {
public:
    virtual ~Services() = default;

    // A modal message box. Other timers may tick (and run handlers) before it
    // returns.
    virtual void ShowMessage(std::string_view text) = 0;
    // Seed the random generator from the clock.
    virtual void Randomize() = 0;
    // A pseudo-random integer from 0 to range - 1.
    virtual std::int32_t Random(std::int32_t range) = 0;
    // The pointer shape over the program's windows (kEmptyCursor hides it).
    virtual void SetScreenCursor(int shape) = 0;
    // A timer was switched. Called only on a real change, so off to on always
    // starts a fresh period.
    virtual void TimerSwitched(TimerId timer, bool enabled) = 0;
};

// A placed picture or panel. An invisible element keeps its box.
struct Element {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;

    // Whether the box covers (x, y): Left <= x < Left + Width, likewise y.
    constexpr bool Contains(std::int64_t x, std::int64_t y) const {
        return Left <= x && x < std::int64_t{Left} + Width && Top <= y &&
               y < std::int64_t{Top} + Height;
    }
    friend constexpr bool operator==(const Element&, const Element&) = default;
};

class Timer {
public:
    // Interval and start state as the layout stores them.
    Timer(TimerId id, Services& services);

    TimerId Id() const { return id_; }
    std::int32_t Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }

    // Writing the value it already has changes nothing.
    void SetEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        services_->TimerSwitched(id_, on);
    }

private:
    TimerId id_;
    std::int32_t interval_;
    bool enabled_;
    Services* services_;
};

// The game's own variables, all zero at start.
struct Variables {
    std::int64_t Angle = 0;      // heading in whole degrees, 0 right, 90 down
    std::int64_t Step = 0;       // flight steps since the last launch or turn
    std::int32_t OriginX = 0;    // the ball's place at the last launch or turn
    std::int32_t OriginY = 0;
    std::uint8_t Direction = 0;  // the skull's wandering: 0 right, 1 left, 2 down, 3 up

    friend constexpr bool operator==(const Variables&, const Variables&) = default;
};

enum class MouseButton { Left, Right, Middle };
using ShiftState = unsigned;

// The keys the rules read, by their virtual-key codes: the one statement of
// them. A key-down carries any code; the rules ignore every other one. Each
// platform maps its own keys to these with a small table of its own.
enum class Key : std::uint16_t { Enter = 13, Left = 37, Right = 39 };
inline constexpr std::array<Key, 3> kKeys{Key::Enter, Key::Left, Key::Right};
constexpr std::uint16_t CodeOf(Key key) { return static_cast<std::uint16_t>(key); }
constexpr bool IsGameKey(std::uint16_t code) {
    for (const Key key : kKeys)
        if (CodeOf(key) == code) return true;
    return false;
}

inline constexpr std::int32_t kFullLife = 370;
inline constexpr std::int32_t kLifePerHit = 10;
inline constexpr std::int32_t kBallRestOffset = 50;  // from the paddle's left end

inline constexpr std::string_view kLostBall = "Game Over";
inline constexpr std::string_view kBurnt = "Game Over!";
inline constexpr std::string_view kWon = "Congratulations. You win!";

// Degrees to radians with the game's own value of pi, in extended precision.
long double ToRadians(std::int32_t degrees);

class TForm1 {
    Services& services_;  // first: the timers below report to it

public:
    // Builds every element and timer from the stored layout. `FormCreate` is
    // the caller's to run, as the window does once its widgets exist.
    explicit TForm1(Services& services);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Elements and timers, in the order the window declares them, under the
    // names the layout and the script language store them by.
    Element Board;                              // the paddle
    Element Ball;                               // the ball
    Timer Timer1{TimerId::Timer1, services_};   // the flight: one ball step
    Element Image1;                             // the skull
    Timer Timer2{TimerId::Timer2, services_};   // the skull's wandering step
    Timer Timer3{TimerId::Timer3, services_};   // the skull's new direction
    Element Image2;                             // the falling flame
    Timer Timer4{TimerId::Timer4, services_};   // the flame's fall step
    Timer Timer5{TimerId::Timer5, services_};   // a flame let go
    Element Panel1;                             // the yellow bar under the life bar
    Element Panel2;                             // the black life bar

    std::int32_t ClientWidth;
    std::int32_t ClientHeight;

    Variables vars;

    // Seeds the generator, hides the pointer, fills the life bar and rests
    // the ball on the paddle.
    void FormCreate();
    // Left and Right move the paddle, Enter launches a resting ball; other
    // keys do nothing.
    void FormKeyDown(std::uint16_t Key, ShiftState Shift);
    // Launches a resting ball. Only for events that ReachesForm lets through.
    void FormMouseDown(MouseButton Button, ShiftState Shift, std::int32_t X, std::int32_t Y);
    // Puts the paddle's left end at X, kept inside the window's right edge.
    void FormMouseMove(ShiftState Shift, std::int32_t X, std::int32_t Y);
    // One step of the ball's flight. Every leg is a straight line from its
    // origin, so rounding never accumulates; the ball turns at the top and
    // side edges, on the paddle and on the skull, and the game ends once it
    // is below the window.
    void Timer1Timer();
    // One step of the skull's wandering, or a new direction when blocked.
    void Timer2Timer();
    // A new random wandering direction.
    void Timer3Timer();
    // One step of a falling flame; ends the game if it lands on the paddle.
    void Timer4Timer();
    // Lets a flame fall from under the skull.
    void Timer5Timer();
    // A hit on the skull: shortens the life bar, and wins when it is used up.
    void Vurdu();

    // Steps shared by the handlers.
    void RestBall();                      // the ball onto the paddle
    void LaunchBall();                    // a flight from where the ball lies
    void Restart();                       // a new leg from where the ball is
    // Stops the flight and the fall, shows `text`, and once the box is
    // dismissed hides the flame and refills the bar.
    void EndGame(std::string_view text);

    // An element or timer by its id; an id past `Count` throws
    // std::out_of_range.
    Element& ElementOf(ElementId id);
    const Element& ElementOf(ElementId id) const;
    Timer& TimerOf(TimerId id);
    const Timer& TimerOf(TimerId id) const;
    // Runs the timer's handler once, as its tick would.
    void RunTimer(TimerId id);

private:
    // cos and sin of the heading the last flight step used. A leg keeps its
    // heading, so they are worked out once a leg instead of once a step.
    std::int32_t trigDegrees_;
    long double cos_, sin_;
};

// The elements' table, indexed by ElementId.
struct ElementInfo {
    Element TForm1::*Member;
    bool Played;  // the game reads or writes it; the rest only catch the pointer
};
inline constexpr std::array<ElementInfo, kElementCount> kElements{{
    {&TForm1::Board, true},
    {&TForm1::Ball, true},
    {&TForm1::Image1, true},
    {&TForm1::Image2, true},
    {&TForm1::Panel1, false},
    {&TForm1::Panel2, true},
}};

// The timers' table, indexed by TimerId.
struct TimerInfo {
    Timer TForm1::*Member;
    void (TForm1::*Handler)();
    bool Switched;  // the game switches it on and off; the rest run from start to exit
};
inline constexpr std::array<TimerInfo, kTimerCount> kTimers{{
    {&TForm1::Timer1, &TForm1::Timer1Timer, true},
    {&TForm1::Timer2, &TForm1::Timer2Timer, false},
    {&TForm1::Timer3, &TForm1::Timer3Timer, false},
    {&TForm1::Timer4, &TForm1::Timer4Timer, true},
    {&TForm1::Timer5, &TForm1::Timer5Timer, false},
}};

// Every id of an enumeration, in order, for range-for.
template <typename Id>
constexpr auto AllOf() {
    std::array<Id, static_cast<std::size_t>(Id::Count)> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<Id>(i);
    return ids;
}

// An element's or timer's stored entry, name included.
constexpr bool IsElement(Kind k) { return k == Kind::Picture || k == Kind::Panel; }
constexpr bool IsTimer(Kind k) { return k == Kind::Timer; }
static_assert(CountStored(IsElement) == kElementCount && CountStored(IsTimer) == kTimerCount,
              "every stored picture, panel and timer has its id");
constexpr const LayoutEntry& LayoutOf(ElementId id) {
    return NthStored(IndexOf(id), IsElement);
}
constexpr const LayoutEntry& LayoutOf(TimerId id) {
    return NthStored(IndexOf(id), IsTimer);
}
constexpr std::string_view NameOf(ElementId id) { return LayoutOf(id).Name; }
constexpr std::string_view NameOf(TimerId id) { return LayoutOf(id).Name; }

// Whether a pointer event at client point (X, Y) reaches the window's own
// handlers: only over the bare client area, never over a visible picture or
// the bottom bar.
bool ReachesForm(const TForm1& form, std::int64_t X, std::int64_t Y);

}  // namespace quendar
