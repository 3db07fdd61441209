// The game as the window sees it: its elements, timers, variables and
// handlers. Nothing here knows about a GUI toolkit; the few services the game
// needs from one come in through `Toolkit`.
//
// One flight step (Timer1Timer), in this order:
//   1. normalise Angle into 0..359;
//   2. Step := Step + 1;
//   3. Ball.Left := OriginX + Round(5 * Step * cos Angle);
//   4. Ball.Top  := OriginY + Round(5 * Step * sin Angle);
//   5. M := Angle mod 90;
//   6. turn at the first of: top edge, right edge, left edge, paddle;
//   7. turn on the skull and report the hit to Vurdu;
//   8. end the game if the ball is below the window.
// Every turn restarts the leg from where the ball is, so a leg is always a
// straight line from its origin and rounding never accumulates.
#pragma once

#include <cstdint>
#include <string_view>

#include "layout.h"

namespace quendar {

// What the game needs of the toolkit. The window and the replay tool each
// implement it.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A modal message box. Other timers may tick (and run handlers) before it
    // returns.
    virtual void ShowMessage(std::string_view text) = 0;
    // Seed the random generator from the clock.
    virtual void Randomize() = 0;
    // A pseudo-random integer from 0 to range - 1.
    virtual std::int32_t Random(std::int32_t range) = 0;
    // The pointer shape over the program's windows; -1 is the empty shape.
    virtual void SetScreenCursor(int shape) = 0;
    // Timer `number` (1 to 5) was switched. Called only on a real change, so
    // off to on always starts a fresh period.
    virtual void TimerSwitched(int number, bool enabled) = 0;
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
    constexpr Timer(int number, std::int32_t interval, bool enabled, Toolkit& toolkit)
        : number_(number), interval_(interval), enabled_(enabled), toolkit_(&toolkit) {}

    int Number() const { return number_; }
    std::int32_t Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }

    // Writing the value it already has changes nothing.
    void SetEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        toolkit_->TimerSwitched(number_, on);
    }

private:
    int number_;
    std::int32_t interval_;
    bool enabled_;
    Toolkit* toolkit_;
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

inline constexpr std::uint16_t kKeyEnter = 13;
inline constexpr std::uint16_t kKeyLeft = 37;
inline constexpr std::uint16_t kKeyRight = 39;

inline constexpr std::int32_t kFullLife = 370;
inline constexpr std::int32_t kLifePerHit = 10;
inline constexpr std::int32_t kBallRestOffset = 50;  // from the paddle's left end

inline constexpr std::string_view kLostBall = "Game Over";
inline constexpr std::string_view kBurnt = "Game Over!";
inline constexpr std::string_view kWon = "Congratulations. You win!";

// Degrees to radians with the game's own value of pi, in extended precision.
long double ToRadians(std::int32_t degrees);

class TForm1 {
public:
    // Builds every element and timer from the stored layout. `FormCreate` is
    // the caller's to run, as the window does once its widgets exist.
    explicit TForm1(Toolkit& toolkit);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Elements and timers, in the order the window declares them.
    Element Board;
    Element Ball;
    Timer Timer1;
    Element Image1;
    Timer Timer2;
    Timer Timer3;
    Element Image2;
    Timer Timer4;
    Timer Timer5;
    Element Panel1;
    Element Panel2;

    std::int32_t ClientWidth;
    std::int32_t ClientHeight;

    Variables vars;

    // Handlers.
    void FormCreate();
    void FormKeyDown(std::uint16_t Key, ShiftState Shift);
    void FormMouseDown(MouseButton Button, ShiftState Shift, std::int32_t X, std::int32_t Y);
    void FormMouseMove(ShiftState Shift, std::int32_t X, std::int32_t Y);
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void Vurdu();

    // Steps shared by the handlers.
    void RestBall();
    void LaunchBall();
    void Restart();
    void EndGame(std::string_view text);

    // Timer 1 to 5 by number, and its handler.
    Timer& TimerByNumber(int number);
    void RunTimer(int number);

private:
    Toolkit& toolkit_;
    // cos and sin of the heading the last flight step used. A leg keeps its
    // heading, so they are worked out once a leg instead of once a step.
    std::int32_t trigDegrees_;
    long double cos_, sin_;
};

// Whether a pointer event at client point (X, Y) reaches the window's own
// handlers: only over the bare client area, never over a visible picture or
// the bottom bar.
bool ReachesForm(const TForm1& form, std::int64_t X, std::int64_t Y);

}  // namespace quendar
