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
