// Live games, played by a random player on a virtual clock with boxes
// dismissed at random moments, recorded and replayed: every check in the
// recording must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "record.h"
#include "replay.h"

namespace quendar {
namespace {

// A live front-end as the window is one: its own clock, timers run late go
// on from now, input only between handlers, and a box runs the player's
// moves beneath it until the player dismisses it.
class LiveGame final : private Toolkit {
public:
    LiveGame(std::uint64_t playerSeed, std::string& file)
        : player_(playerSeed),
          game_(static_cast<Toolkit&>(*this)),
          clock_(game_.Form(), 0, TimerClock::Late::Skip),
          recorder_(game_, [this] { return now_; },
                    [&file](std::string_view text) {
                        file += text;
                        return true;
                    },
                    "test") {
        game_.SetObserver(&recorder_);
        game_.Create();
    }

    // Plays `moves` moves, dismissing whatever is still open at the end.
    void Play(int moves) {
        moves_ = moves;
        Moves(false);
        recorder_.Finish();
    }

    int deepest = 0;
    int endings = 0;
    const TForm1& Form() const { return game_.Form(); }

private:
    void ShowMessage(std::string_view) override {
        ++endings;
        deepest = std::max(deepest, game_.OpenBoxes());
        Moves(true);
    }
    void HideCursor() override {}
    std::uint32_t ClockSeed() override { return 1234567; }
    void TimerSwitched(TimerId timer, bool enabled) override {
        clock_.Switched(timer, enabled, now_);
    }

    // Returns when the box it runs beneath is dismissed, or the moves run out.
    void Moves(bool beneathBox) {
        while (moves_-- > 0) {
            const std::int32_t roll = player_.Next(100);
            if (roll < 70) {
                // Time passes to the next timer, sometimes a little late.
                if (const auto next = clock_.Next()) {
                    now_ = std::max(now_, clock_.DueAt(*next)) + player_.Next(3);
                    clock_.Fired(*next, now_);
                    game_.Tick(*next);
                }
            } else if (roll < 80) {
                constexpr unsigned kKeys[] = {13, 37, 39, 32, 65};
                game_.KeyDown(KeyOf(kKeys[player_.Next(5)]));
            } else if (roll < 90) {
                game_.PointerMove(player_.Next(400) - 15, player_.Next(400) - 4);
            } else if (roll < 95) {
                game_.PointerDown(player_.Next(370), player_.Next(392));
            } else if (beneathBox && player_.Next(60) == 0) {
                return;  // long enough, often, for a flame to land meanwhile
            }
        }
    }

    Rng player_;
    std::int64_t now_ = 0;
    int moves_ = 0;
    Game game_;
    TimerClock clock_;
    Recorder recorder_;
};

TEST(RecordTest, LiveGamesReplayWithEveryCheckHolding) {
    for (const std::uint64_t seed : {1u, 2u}) {
        std::string file;
        LiveGame live(seed, file);
        live.Play(15000);
        EXPECT_GE(live.endings, 5) << "seed " << seed;
        EXPECT_GE(live.deepest, 2) << "seed " << seed << ": no box over a box";

        std::istringstream in(file);
        std::ostringstream out, err;
        EXPECT_EQ(replay::Run(in, out, err), 0) << "seed " << seed << '\n' << err.str();
        // A state line for creation and for every line but the header.
        const std::string printed = out.str();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'),
                  std::count(file.begin(), file.end(), '\n'));
    }
}

// A front-end playing a recording as the window does: the recording's
// commands run one at a time, the ones after an ending beneath its box, until
// a dismiss closes the newest box.
class PlayingGame final : private Toolkit {
public:
    explicit PlayingGame(std::string recording)
        : game_(static_cast<Toolkit&>(*this)), player_(game_, std::move(recording)) {
        game_.Create();
    }

    void Play() { RunUntilClosed(nullptr); }
    const TForm1& Form() const { return game_.Form(); }
    long Line() const { return player_.Line(); }

private:
    void ShowMessage(std::string_view) override {
        bool closed = false;
        RunUntilClosed(&closed);
    }
    void HideCursor() override {}
    std::uint32_t ClockSeed() override { return 0; }
    void TimerSwitched(TimerId, bool) override {}  // every tick comes from the recording

    void RunUntilClosed(bool* closed) {
        boxes_.push_back(closed);
        while (!(closed && *closed) && player_.NextAt())
            player_.RunNext([this] { *boxes_.back() = true; });
        boxes_.pop_back();
    }

    Game game_;
    Player player_;
    std::vector<bool*> boxes_;
};

TEST(RecordTest, PlayedBackEndsAsTheLiveGame) {
    std::string file;
    LiveGame live(3, file);
    live.Play(8000);
    ASSERT_GE(live.deepest, 2);
    PlayingGame played(file);
    played.Play();
    EXPECT_EQ(StateLine(0, played.Form(), {}), StateLine(0, live.Form(), {}));
}

// A recording that went wrong stops playing at the line that shows it.
TEST(RecordTest, PlayingBackStopsAtTheFirstBadLine) {
    const std::string header = RecordingHeader("test") + "\nhold dismiss\nseed 7\n";
    const struct {
        std::string tail;
        long line;
        std::string_view error;
    } cases[] = {
        {"at 50\ntick Timer2\nexpect {}\n", 6, "the game differs from the recording"},
        {"at 50\nat 40\n", 5, "at 40 is before the clock's 50"},
        {"dismiss\n", 4, "no message box is open to dismiss"},
        {"advance 50\n", 4, "advance 50 belongs in a script for quendar-replay"},
        {"at 50\ntick Tim", 5, "recording cut off in the middle of a line"},
    };
    for (const auto& c : cases) {
        PlayingGame playing(header + c.tail);
        std::string message;
        try {
            playing.Play();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_TRUE(message.starts_with(c.error)) << c.tail << ": " << message;
        EXPECT_EQ(playing.Line(), c.line) << c.tail;
    }
}

// A recording cut off anywhere between lines, as a killed game leaves it,
// replays what it holds.
TEST(RecordTest, RecordingCutBetweenLinesReplays) {
    std::string file;
    LiveGame live(5, file);
    live.Play(3000);
    for (std::size_t cut = file.find('\n'); cut != std::string::npos;
         cut = file.find('\n', cut + 1 + file.size() / 7)) {
        std::istringstream in(file.substr(0, cut + 1));
        std::ostringstream out, err;
        EXPECT_EQ(replay::Run(in, out, err), 0) << "cut at " << cut << '\n' << err.str();
    }
}

}  // namespace
}  // namespace quendar
