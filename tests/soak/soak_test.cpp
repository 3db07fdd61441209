// Hours of random play on the replay engine's virtual clock, with the game's
// invariants checked after every command. Seeded and deterministic:
//   QUENDAR_SOAK_SEED  (default 1)   the player's and the game's seed
//   QUENDAR_SOAK_HOURS (default 24)  virtual hours to play
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game.h"
#include "replay.h"
#include "rng.h"

namespace quendar {
namespace {



#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kStepMs = 10;  // no timer falls due twice within one step

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

double EnvReal(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtod(text, nullptr) : fallback;
}

// Resident pages, from the kernel.
long ResidentPages() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = -1;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
        std::fclose(f);
    }
    return resident;
}

// The elements and the flight as they were before a command.
struct Snapshot {
    std::array<Element, kElementCount> elements;
    bool Timer1 = false;
    std::int64_t Now = 0;

    explicit Snapshot(const replay::Engine& engine)
        : Timer1(engine.Form().Timer1.Enabled()), Now(engine.Time()) {
        for (const ElementId id : AllOf<ElementId>())
            elements[IndexOf(id)] = engine.Form().ElementOf(id);
    }
    const Element& operator[](ElementId id) const { return elements[IndexOf(id)]; }
};

struct Figures {
    std::int64_t commands = 0, flyingMs = 0, keeperMs = 0, heldMs = 0, messages = 0, wins = 0,
                 lostBalls = 0, burns = 0;
};

class Soak {
public:
    explicit Soak(std::uint64_t seed) : rng_(seed) {
        Do(command::Seed{static_cast<std::uint32_t>(seed)});
    }

    const Figures& figures() const { return figures_; }
    const std::string& failure() const { return failure_; }
    std::int64_t Now() const { return engine_.Time(); }

    // Plays until the virtual clock reaches `until` or an invariant breaks.
    bool PlayUntil(std::int64_t until) {
        while (failure_.empty() && engine_.Time() < until) {
            // Every few minutes the player changes its mind.
            if (engine_.Time() >= nextMood_) {
                keeper_ = rng_.Next(2) == 0;
                nextMood_ = engine_.Time() + 20'000 + rng_.Next(280'000);
                if (rng_.Next(4) == 0) Do(command::Hold{rng_.Next(3) == 0 ? 0 : rng_.Next(5001)});
            }
            if (keeper_)
                Keep();
            else
                Fiddle();
            const bool flying = engine_.Form().Timer1.Enabled();
            Do(command::Advance{kStepMs});
            if (flying) figures_.flyingMs += kStepMs;
            if (keeper_) figures_.keeperMs += kStepMs;
            if (hold_ > 0) figures_.heldMs += kStepMs;
            if (++sinceTaken_ == 100) TakeState();
        }
        TakeState();
        return failure_.empty();
    }

private:
    // Random keys, presses and moves, wherever they land.
    void Fiddle() {
        if (rng_.Next(20) != 0) return;
        switch (rng_.Next(5)) {
            case 0: Do(command::Key{CodeOf(Key::Left)}); break;
            case 1: Do(command::Key{CodeOf(Key::Right)}); break;
            case 2:
                Do(command::Key{rng_.Next(4) == 0 ? static_cast<std::uint16_t>(rng_.Next(65536))
                                                  : CodeOf(Key::Enter)});
                break;
            case 3: Do(command::MouseDown{rng_.Next(410) - 20, rng_.Next(430) - 20}); break;
            default: Do(command::MouseMove{rng_.Next(410) - 20, rng_.Next(430) - 20}); break;
        }
    }

    // Keeps the paddle under the ball, the ball landing on the steep middle
    // part, and launches whenever the ball rests.
    void Keep() {
        const TForm1& form = engine_.Form();
        if (!form.Timer1.Enabled()) {
            if (rng_.Next(50) == 0) Do(command::Key{CodeOf(Key::Enter)});
            return;
        }
        const std::int32_t x = std::clamp(form.Ball.Left - 30, 0, form.ClientWidth - 1);
        if (form.Board.Left == std::min(x, form.ClientWidth - form.Board.Width)) return;
        // A point of bare client area in the rows between skull and paddle.
        for (const std::int32_t y : {300, 320, 340, 290, 350, 200, 100})
            if (ReachesForm(form, x, y)) {
                Do(command::MouseMove{x, y});
                return;
            }
        Do(command::Key{form.Board.Left < x ? CodeOf(Key::Right) : CodeOf(Key::Left)});
    }

    void TakeState() {
        const std::int64_t steps = sinceTaken_;
        sinceTaken_ = 0;
        // The messages are the only thing the engine keeps between commands.
        const std::vector<std::string> messages = engine_.game().TakeMessages();
        const auto count = static_cast<std::int64_t>(messages.size());
        for (const std::string& text : messages) {
            if (text == kWon)
                ++figures_.wins;
            else if (text == kLostBall)
                ++figures_.lostBalls;
            else if (text == kBurnt)
                ++figures_.burns;
            else
                return Fail("unknown message: " + text);
        }
        figures_.messages += count;
        // A flight and a flame can each end the game once per step, and held
        // boxes may nest; anything beyond that is a pile-up.
        if (count > 2 * (steps + 1) + kMaxOpenMessages)
            return Fail("messages pile up: " + std::to_string(count));
    }

    void Do(const Command& command) {
        const Snapshot before(engine_);
        if (!engine_.Apply(command)) return Fail(Format(command) + ": " + engine_.Stopped()->why);
        ++figures_.commands;
        if (const auto* hold = std::get_if<command::Hold>(&command)) hold_ = hold->ms;
        Remember(command);
        Check(command, before, Snapshot(engine_));
    }

    void Check(const Command& command, const Snapshot& before, const Snapshot& after) {
        const TForm1& form = engine_.Form();
        const Element& bar = after[ElementId::Panel2];
        const Element& skull = after[ElementId::Image1];
        const Element& paddle = after[ElementId::Board];
        const Element& flame = after[ElementId::Image2];
        const Element& ball = after[ElementId::Ball];
        if (bar.Width % 10 != 0 || bar.Width < 0 || bar.Width > 370)
            return Fail("life bar width " + std::to_string(bar.Width));
        if (form.vars.Direction > 3)
            return Fail("direction " + std::to_string(form.vars.Direction));
        if (skull.Left < 50 || skull.Left > 242 || skull.Top < 50 || skull.Top > 200)
            return Fail("skull out of its box at " + std::to_string(skull.Left) + "," +
                        std::to_string(skull.Top));
        if (paddle.Top != 362 || paddle.Left < -9 || paddle.Left > 274)
            return Fail("paddle at " + std::to_string(paddle.Left) + "," +
                        std::to_string(paddle.Top));
        if (flame.Left < 75 || flame.Left > 267)
            return Fail("flame at left " + std::to_string(flame.Left));

        // The ball moves by itself only in flight, and with the paddle only at rest.
        const Element& ballBefore = before[ElementId::Ball];
        const bool ballMoved = ball.Left != ballBefore.Left || ball.Top != ballBefore.Top;
        const bool resting = ball.Left == paddle.Left + kBallRestOffset &&
                             ball.Top == paddle.Top - ball.Height;
        const auto* key = std::get_if<command::Key>(&command);
        const bool arrow = key && (key->code == CodeOf(Key::Left) || key->code == CodeOf(Key::Right));
        const bool paddleMove = arrow || std::holds_alternative<command::MouseMove>(command);
        const auto* advance = std::get_if<command::Advance>(&command);
        if (advance) {
            if (ballMoved && !before.Timer1) return Fail("the ball moved while at rest");
            if (after.Now < before.Now + advance->ms ||
                after.Now > before.Now + advance->ms + kMaxOpenMessages * hold_)
                return Fail("clock ran " + std::to_string(after.Now - before.Now) + " ms");
        } else if (paddleMove && !before.Timer1) {
            // Keys always reach the window; a pointer move that did not leaves
            // everything as it was.
            if ((ballMoved || arrow) && !resting) return Fail("the paddle dropped the ball");
            if (paddle.Left != before[ElementId::Board].Left && !resting)
                return Fail("the paddle moved without the resting ball");
        } else if (ballMoved) {
            return Fail("the ball moved on '" + Format(command) + "'");
        }
        const bool launch = (key && key->code == CodeOf(Key::Enter)) ||
                            std::holds_alternative<command::MouseDown>(command);
        if (before.Timer1 != after.Timer1 && !advance && !launch)
            return Fail("flight switched on '" + Format(command) + "'");
    }

    // The last commands, for the failure report: a script that replays them.
    void Remember(const Command& command) {
        const auto* advance = std::get_if<command::Advance>(&command);
        if (advance && lastAdvance_) {
            lastAdvance_->ms += advance->ms;
            recent_.back() = Format(*lastAdvance_);
            return;
        }
        lastAdvance_ = advance ? std::optional(*advance) : std::nullopt;
        recent_.push_back(Format(command));
        if (recent_.size() > 40) recent_.pop_front();
    }

    void Fail(const std::string& what) {
        if (!failure_.empty()) return;
        std::ostringstream text;
        text << "at t=" << engine_.Time() << " ms: " << what << "\nlast commands:\n";
        for (const std::string& line : recent_) text << "  " << line << '\n';
        failure_ = text.str();
    }

    replay::Engine engine_;
    Rng rng_;
    bool keeper_ = false;
    std::int64_t nextMood_ = 0;
    std::int64_t hold_ = 0;
    int sinceTaken_ = 0;
    Figures figures_;
    std::deque<std::string> recent_;
    std::optional<command::Advance> lastAdvance_;  // the last of recent_, if an advance
    std::string failure_;
};

TEST(Soak, RandomPlayKeepsTheGameWhole) {
    const std::uint64_t seed = EnvNumber("QUENDAR_SOAK_SEED", 1);
    const double hours = EnvReal("QUENDAR_SOAK_HOURS", 24);
    const auto end = static_cast<std::int64_t>(hours * kHourMs);
    SCOPED_TRACE("QUENDAR_SOAK_SEED=" + std::to_string(seed));

    Soak soak(seed);
    // Let the allocator and the engine reach their working size first.
    ASSERT_TRUE(soak.PlayUntil(end / 8)) << soak.failure();
    const long pagesBefore = ResidentPages();
    ASSERT_TRUE(soak.PlayUntil(end)) << soak.failure();
    const long pagesAfter = ResidentPages();

    const Figures& f = soak.figures();
    std::printf(
        "seed %llu: %.2f virtual hours, %lld commands, %.2f h in flight, %.2f h keeping, "
        "%.2f h with boxes held open, %lld messages (%lld won, %lld lost balls, %lld burnt), "
        "resident %ld -> %ld pages\n",
        static_cast<unsigned long long>(seed), static_cast<double>(soak.Now()) / kHourMs,
        static_cast<long long>(f.commands), static_cast<double>(f.flyingMs) / kHourMs,
        static_cast<double>(f.keeperMs) / kHourMs, static_cast<double>(f.heldMs) / kHourMs,
        static_cast<long long>(f.messages), static_cast<long long>(f.wins),
        static_cast<long long>(f.lostBalls), static_cast<long long>(f.burns), pagesBefore,
        pagesAfter);

    // AddressSanitizer holds freed memory in quarantine, so resident size
    // says nothing there; its leak check covers that build instead.
    if (!kAddressSanitizer && pagesBefore > 0) {
        EXPECT_LE(pagesAfter - pagesBefore, 256) << "resident memory grew (4 KiB pages)";
    }
}

}  // namespace
}  // namespace quendar
