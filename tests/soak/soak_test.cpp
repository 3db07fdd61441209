// Hours of random play on the replay engine's virtual clock, with the game's
// invariants checked after every command. Seeded and deterministic:
//   QUENDAR_SOAK_SEED  (default 1)   the player's and the game's seed
//   QUENDAR_SOAK_HOURS (default 24)  virtual hours to play
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "main.h"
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

struct Snapshot {
    Element Board, Ball, Image1, Image2, Panel2;
    bool Timer1 = false;
    std::int64_t Now = 0;

    explicit Snapshot(const replay::Engine& engine)
        : Board(engine.Form().Board),
          Ball(engine.Form().Ball),
          Image1(engine.Form().Image1),
          Image2(engine.Form().Image2),
          Panel2(engine.Form().Panel2),
          Timer1(engine.Form().Timer1.Enabled()),
          Now(engine.Now()) {}
};

struct Figures {
    std::int64_t commands = 0, flyingMs = 0, keeperMs = 0, heldMs = 0, messages = 0, wins = 0,
                 lostBalls = 0, burns = 0;
};

class Soak {
public:
    explicit Soak(std::uint64_t seed) : rng_(seed) {
        Do({"seed", std::to_string(seed & 0xffffffff)});
    }

    const Figures& figures() const { return figures_; }
    const std::string& failure() const { return failure_; }
    std::int64_t Now() const { return engine_.Now(); }

    // Plays until the virtual clock reaches `until` or an invariant breaks.
    bool PlayUntil(std::int64_t until) {
        while (failure_.empty() && engine_.Now() < until) {
            // Every few minutes the player changes its mind.
            if (engine_.Now() >= nextMood_) {
                keeper_ = rng_.Next(2) == 0;
                nextMood_ = engine_.Now() + 20'000 + rng_.Next(280'000);
                if (rng_.Next(4) == 0)
                    Do({"hold", std::to_string(rng_.Next(3) == 0 ? 0 : rng_.Next(5001))});
            }
            if (keeper_)
                Keep();
            else
                Fiddle();
            const bool flying = engine_.Form().Timer1.Enabled();
            Do({"advance", std::to_string(kStepMs)});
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
            case 0: Do({"key", "37"}); break;
            case 1: Do({"key", "39"}); break;
            case 2: Do({"key", rng_.Next(4) == 0 ? std::to_string(rng_.Next(65536)) : "13"}); break;
            case 3:
                Do({"mousedown", std::to_string(rng_.Next(410) - 20),
                    std::to_string(rng_.Next(430) - 20)});
                break;
            default:
                Do({"mousemove", std::to_string(rng_.Next(410) - 20),
                    std::to_string(rng_.Next(430) - 20)});
                break;
        }
    }

    // Keeps the paddle under the ball, the ball landing on the steep middle
    // part, and launches whenever the ball rests.
    void Keep() {
        const TForm1& form = engine_.Form();
        if (!form.Timer1.Enabled()) {
            if (rng_.Next(50) == 0) Do({"key", "13"});
            return;
        }
        const std::int32_t x = std::clamp(form.Ball.Left - 30, 0, form.ClientWidth - 1);
        if (form.Board.Left == std::min(x, form.ClientWidth - form.Board.Width)) return;
        // A point of bare client area in the rows between skull and paddle.
        for (const std::int32_t y : {300, 320, 340, 290, 350, 200, 100})
            if (ReachesForm(form, x, y)) {
                Do({"mousemove", std::to_string(x), std::to_string(y)});
                return;
            }
        Do({"key", form.Board.Left < x ? "39" : "37"});
    }

    void TakeState() {
        const std::int64_t steps = sinceTaken_;
        sinceTaken_ = 0;
        const std::string line = engine_.TakeStateLine();
        // The messages are the only thing the engine keeps between state lines.
        const std::size_t open = line.find("\"messages\":[");
        if (open == std::string::npos) return Fail("state line without messages: " + line);
        std::int64_t count = 0;
        std::string_view rest = std::string_view(line).substr(open + 12);
        while (rest.starts_with("\"")) {
            const std::size_t end = rest.find('"', 1);
            if (end == std::string_view::npos) return Fail("unterminated message: " + line);
            const std::string_view text = rest.substr(1, end - 1);
            ++count;
            if (text == kWon)
                ++figures_.wins;
            else if (text == kLostBall)
                ++figures_.lostBalls;
            else if (text == kBurnt)
                ++figures_.burns;
            else
                return Fail("unknown message: " + std::string(text));
            rest.remove_prefix(end + 1);
            if (rest.starts_with(",")) rest.remove_prefix(1);
        }
        if (rest != "]}") return Fail("state line ends badly: " + line);
        figures_.messages += count;
        // A flight and a flame can each end the game once per step, and held
        // boxes may nest; anything beyond that is a pile-up.
        if (count > 2 * (steps + 1) + replay::kMaxOpenBoxes)
            return Fail("messages pile up: " + std::to_string(count));
    }

    void Do(std::vector<std::string> words) {
        const std::vector<std::string_view> views(words.begin(), words.end());
        const Snapshot before(engine_);
        try {
            engine_.Execute(views);
        } catch (const replay::BadInput& e) {
            return Fail(Script(words) + ": " + e.what());
        }
        ++figures_.commands;
        if (words[0] == "hold") hold_ = std::stoll(words[1]);
        Remember(words);
        Check(words, before, Snapshot(engine_));
    }

    void Check(const std::vector<std::string>& words, const Snapshot& before,
               const Snapshot& after) {
        const TForm1& form = engine_.Form();
        const std::string& command = words[0];
        if (after.Panel2.Width % 10 != 0 || after.Panel2.Width < 0 || after.Panel2.Width > 370)
            return Fail("life bar width " + std::to_string(after.Panel2.Width));
        if (form.vars.Direction > 3)
            return Fail("direction " + std::to_string(form.vars.Direction));
        if (after.Image1.Left < 50 || after.Image1.Left > 242 || after.Image1.Top < 50 ||
            after.Image1.Top > 200)
            return Fail("skull out of its box at " + std::to_string(after.Image1.Left) + "," +
                        std::to_string(after.Image1.Top));
        if (after.Board.Top != 362 || after.Board.Left < -9 || after.Board.Left > 274)
            return Fail("paddle at " + std::to_string(after.Board.Left) + "," +
                        std::to_string(after.Board.Top));
        if (after.Image2.Left < 75 || after.Image2.Left > 267)
            return Fail("flame at left " + std::to_string(after.Image2.Left));

        // The ball moves by itself only in flight, and with the paddle only at rest.
        const bool ballMoved =
            after.Ball.Left != before.Ball.Left || after.Ball.Top != before.Ball.Top;
        const bool resting = after.Ball.Left == after.Board.Left + kBallRestOffset &&
                             after.Ball.Top == after.Board.Top - after.Ball.Height;
        const bool paddleMove =
            command == "mousemove" || (command == "key" && (words[1] == "37" || words[1] == "39"));
        if (command == "advance") {
            if (ballMoved && !before.Timer1) return Fail("the ball moved while at rest");
            const std::int64_t asked = std::stoll(words[1]);
            if (after.Now < before.Now + asked ||
                after.Now > before.Now + asked + replay::kMaxOpenBoxes * hold_)
                return Fail("clock ran " + std::to_string(after.Now - before.Now) + " ms");
        } else if (paddleMove && !before.Timer1) {
            // Keys always reach the window; a pointer move that did not leaves
            // everything as it was.
            if ((ballMoved || command == "key") && !resting)
                return Fail("the paddle dropped the ball");
            if (after.Board.Left != before.Board.Left && !resting)
                return Fail("the paddle moved without the resting ball");
        } else if (ballMoved) {
            return Fail("the ball moved on '" + Script(words) + "'");
        }
        if (before.Timer1 != after.Timer1 && command != "advance" &&
            !(command == "key" && words[1] == "13") && command != "mousedown")
            return Fail("flight switched on '" + Script(words) + "'");
    }

    static std::string Script(const std::vector<std::string>& words) {
        std::string line;
        for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
        return line;
    }

    // The last commands, for the failure report.
    void Remember(const std::vector<std::string>& words) {
        if (words[0] == "advance" && !recent_.empty() && recent_.back().starts_with("advance ")) {
            recent_.back() = "advance " + std::to_string(std::stoll(recent_.back().substr(8)) +
                                                         std::stoll(words[1]));
            return;
        }
        recent_.push_back(Script(words));
        if (recent_.size() > 40) recent_.pop_front();
    }

    void Fail(const std::string& what) {
        if (!failure_.empty()) return;
        std::ostringstream text;
        text << "at t=" << engine_.Now() << " ms: " << what << "\nlast commands:\n";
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
