// The session over a platform driven by hand: live games played by a random
// player with boxes dismissed at random moments, recorded and replayed with
// every check holding; recordings shown back; recordings that stop, and
// recordings whose file fills up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fake_platform.h"
#include "memory_files.h"
#include "replay.h"
#include "session.h"

namespace quendar::testing {
namespace {

// A live front-end as the window is one: its own clock, timers run late go
// on from now, input only between handlers, and a box runs the player's
// moves beneath it until the player dismisses it.
class LiveGame final : public FakePlatform {
public:
    LiveGame(std::uint64_t playerSeed, std::string& file, std::size_t room = std::string::npos)
        : player_(playerSeed) {
        beneathBox = [this] { return Move(true); };
        Recording recording;
        recording.kind = Recording::Kind::Write;
        recording.out = std::make_unique<StringSink>(file, room);
        recording.file = "live.replay";
        session.Start(std::move(recording));
    }

    // Plays `moves` moves, dismissing whatever is still open at the end.
    int Play(int moves) {
        moves_ = moves;
        while (moves_ > 0) Move(false);
        return session.Close();
    }

    int endings() const { return boxesOpened; }
    Session session{*this};

private:
    // One move; true when it dismisses the box it runs beneath.
    bool Move(bool beneathBox) {
        if (moves_-- <= 0) return true;
        const std::int32_t roll = player_.Next(100);
        if (roll < 70) {
            // Time passes to what is due next, sometimes a little late.
            if (const auto due = session.NextDue()) {
                now = std::max(now, *due) + player_.Next(3);
                session.RunDue();
            }
        } else if (roll < 80) {
            session.KeyDown(kKeys[static_cast<std::size_t>(player_.Next(3))]);
        } else if (roll < 90) {
            session.PointerMove(player_.Next(400) - 15, player_.Next(400) - 4);
        } else if (roll < 95) {
            session.PointerDown(player_.Next(370), player_.Next(392));
        } else if (beneathBox && player_.Next(60) == 0) {
            return true;  // long enough, often, for a flame to land meanwhile
        }
        return false;
    }

    Rng player_;
    int moves_ = 0;
};

replay::Outcome Replayed(const std::string& file, std::string* printed = nullptr) {
    StringSource in(file);
    std::string out;
    StringSink sink(out);
    replay::Outcome outcome = replay::Run(in, &sink);
    if (printed) *printed = out;
    return outcome;
}

TEST(SessionTest, LiveGamesReplayWithEveryCheckHolding) {
    for (const std::uint64_t seed : {1u, 2u}) {
        std::string file, printed;
        LiveGame live(seed, file);
        EXPECT_EQ(live.Play(15000), 0);
        EXPECT_GE(live.endings(), 5) << "seed " << seed;
        EXPECT_GE(live.deepest, 2) << "seed " << seed << ": no box over a box";

        const replay::Outcome outcome = Replayed(file, &printed);
        EXPECT_EQ(outcome.status, Exit::Ok) << "seed " << seed << " line " << outcome.line << ": "
                                            << outcome.error;
        // A state line for creation and for every line but the header.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'),
                  std::count(file.begin(), file.end(), '\n'));
    }
}

// A front-end showing a recording: it sleeps until the next command is due,
// the commands after an ending run beneath its box, a dismiss closes the
// newest box, and the player's own input is kept out.
class Showing final : public FakePlatform {
public:
    explicit Showing(const std::string& file) {
        beneathBox = [this] {
            EXPECT_FALSE(session.KeyDown(Key::Enter)) << "the player's key under a box shown";
            return !RunNextDue(session) && !NewestClosed();
        };
        Recording recording;
        recording.kind = Recording::Kind::Show;
        recording.in = std::make_unique<StringSource>(file, 7);  // a few bytes at a time
        recording.file = "/some/folder/shown.replay";
        session.Start(std::move(recording));
    }

    int Show() {
        while (RunNextDue(session)) EXPECT_FALSE(session.PointerDown(200, 250));
        return session.Close();
    }

    Session session{*this};
};

TEST(SessionTest, ShownBackEndsAsTheLiveGame) {
    std::string file;
    LiveGame live(3, file);
    live.Play(8000);
    ASSERT_GE(live.deepest, 2);
    ASSERT_EQ(Replayed(file).status, Exit::Ok);

    Showing shown(file);
    EXPECT_EQ(shown.Show(), 0);
    EXPECT_EQ(StateLine(0, shown.session.game().Form(), {}),
              StateLine(0, live.session.game().Form(), {}));
    EXPECT_EQ(shown.deepest, live.deepest);
    EXPECT_EQ(shown.titles, (std::vector<std::string>{
                                "Korvel Software - Quendar 2.0 - playing back shown.replay",
                                "Korvel Software - Quendar 2.0 - the recording has ended"}));
    EXPECT_TRUE(shown.told.empty());
}

// A recording that went wrong: the check refuses it before it is shown, at
// the line that shows it, and should it be shown anyway (changed since it was
// checked), it stops there, says so, and the session ends with the same
// status.
TEST(SessionTest, RecordingsThatStop) {
    const std::string header = RecordingHeader("test") + "\nhold dismiss\nseed 7\n";
    const struct {
        std::string text;
        long line;
        Exit status;
        std::string_view error;
    } cases[] = {
        {header + "at 50\ntick Timer2\nexpect {}\n", 6, Exit::Mismatch,
         "the game differs from the recording"},
        {header + "at 50\nat 40\n", 5, Exit::BadInput, "at 40 is before the clock's 50"},
        {header + "dismiss\n", 4, Exit::BadInput, "no message box is open to dismiss"},
        {header + "advance 50\n", 4, Exit::BadInput, "advance 50 belongs in a script"},
        {header + "at 50\ntick Tim", 5, Exit::BadInput, "recording cut off in the middle of a line"},
        {header + "at 50\nkey \x1b]0;owned\x07\n", 5, Exit::BadInput,
         "'\\x1b]0;owned\\x07' is not a whole decimal number"},
        {"# Quendar recording, format 2, quendar 9.0\n", 1, Exit::BadInput,
         "recording format 2 is newer than this program reads (1)"},
        {"key 13\n", 1, Exit::BadInput, "not a Quendar recording"},
        {"", 1, Exit::BadInput, "empty, not a Quendar recording"},
    };
    for (const auto& c : cases) {
        StringSource in(c.text);
        const replay::Outcome checked = replay::Check(in);
        EXPECT_EQ(checked.status, c.status) << c.text;
        EXPECT_EQ(checked.line, c.line) << c.text;
        EXPECT_TRUE(checked.error.starts_with(c.error)) << c.text << ": " << checked.error;
        if (!checked.recording) continue;

        Showing shown(c.text);
        EXPECT_EQ(shown.Show(), StatusOf(c.status)) << c.text;
        ASSERT_EQ(shown.told.size(), 1u) << c.text;
        const std::string where = "'/some/folder/shown.replay' line " + std::to_string(c.line) + ": ";
        EXPECT_TRUE(shown.told[0].starts_with(where + std::string(c.error))) << shown.told[0];
        EXPECT_EQ(shown.titles.back(), "Korvel Software - Quendar 2.0 - the recording stopped at line " +
                                           std::to_string(c.line));
    }
}

// A recording cut off anywhere between lines, as a killed game leaves it,
// replays what it holds.
TEST(SessionTest, RecordingCutBetweenLinesReplays) {
    std::string file;
    LiveGame live(5, file);
    live.Play(3000);
    for (std::size_t cut = file.find('\n'); cut != std::string::npos;
         cut = file.find('\n', cut + 1 + file.size() / 7)) {
        const replay::Outcome outcome = Replayed(file.substr(0, cut + 1));
        EXPECT_EQ(outcome.status, Exit::Ok) << "cut at " << cut << ": " << outcome.error;
    }
}

// A file that fills up keeps only whole lines, which replay; the player is
// told how many, and the game ends with the status for it.
TEST(SessionTest, FullFileKeepsWholeLines) {
    for (const std::size_t room : {10u, 100u, 2000u, 12345u}) {
        std::string file;
        LiveGame live(6, file, room);
        EXPECT_EQ(live.Play(3000), StatusOf(Exit::WriteFailed)) << room;
        ASSERT_FALSE(file.empty() && room > 60) << room;
        EXPECT_TRUE(file.empty() || file.back() == '\n') << room;
        const long lines = std::count(file.begin(), file.end(), '\n');
        ASSERT_EQ(live.told.size(), 1u) << room;
        EXPECT_EQ(live.told[0], "cannot write the recording 'live.replay': No space left on device; "
                                "it keeps its first " + std::to_string(lines) +
                                    (lines == 1 ? " line" : " lines") + ", which replay");
        if (!file.empty()) {
            EXPECT_EQ(Replayed(file).status, Exit::Ok) << room;
        }
    }
}

}  // namespace
}  // namespace quendar::testing
