// Live games written down and played back. A recording is a replay script:
// the header, `hold dismiss`, the seed the game drew, then every tick, key,
// move and press that reached the game and every box dismissed, in order,
// each preceded by `at` when the clock has moved, and an `expect` after
// every ending and at the end, so that a replay checks itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend.h"
#include "script.h"

namespace quendar {

class Recorder final : public Observer {
public:
    // Milliseconds since the game began, on the front-end's clock.
    using Clock = std::function<std::int64_t()>;
    // Writes the text at the end of the recording and flushes it; false when
    // it could not.
    using Writer = std::function<bool(std::string_view text)>;

    // Lines are handed to the writer whole, at least every kFlushMs while the
    // game runs and at every box. Watch `game` with this from before
    // Game::Create, so the seed is written.
    static constexpr std::int64_t kFlushMs = 150;

    Recorder(const Game& game, Clock clock, Writer writer, std::string_view programVersion);

    // The closing check; nothing is recorded after it.
    void Finish();
    // Whether a write failed; the recording stops at the first failure.
    bool Failed() const { return failed_; }
    // The lines written so far.
    long Lines() const { return lines_; }

    // Observer
    void Took(const Command& command) override;
    void Ended(std::string_view text) override;
    void BoxOpened(std::string_view text) override;
    void BoxClosed() override;

private:
    void Line(const Command& command);
    std::string State() const;
    void ExpectIfDue();
    void Flush();

    const Game& game_;
    Clock clock_;
    Writer writer_;
    std::string pending_;                // lines not yet written
    std::vector<std::string> unprinted_;  // endings no replayed line has printed yet
    std::int64_t at_ = 0;        // the time the lines so far say
    std::int64_t flushedAt_ = 0;
    bool endingDone_ = false;    // an ending has run its course since the last check
    bool failed_ = false;
    bool finished_ = false;
    long lines_ = 0;
};

// A recording read for playing back at its pace: each command with the time
// it is due and its line number. Checks as it reads: a malformed line, a
// newer format or a clock sent backwards throws BadInput.
class Playback {
public:
    struct Step {
        std::int64_t at;
        Command command;
        long line;
    };

    explicit Playback(std::string text) : text_(std::move(text)) {}

    // The next command to carry out; nothing at the end.
    std::optional<Step> Next();
    long Line() const { return line_; }

private:
    std::string text_;
    std::size_t offset_ = 0;
    long line_ = 0;
    bool recording_ = false;
    std::int64_t at_ = 0;
};

// Checks an expect line against the game as it is now; throws Mismatch.
void CheckExpect(const command::Expect& expect, std::int64_t now, const Game& game);

// Plays a recording into a live front-end's game, a command at a time, at
// the recording's pace: the front-end asks when the next is due, and runs it
// then. A command may open a box whose loop runs the next ones beneath it,
// so RunNext is re-entered from within itself, as a live window's handlers
// are; the front-end keeps one timer for it. The front-end's own timers and
// the player's input stay off meanwhile: every tick and input comes from
// the recording.
class Player {
public:
    Player(Game& game, std::string recording);

    // When the next command is due, on the recording's clock; nothing once
    // all have run.
    std::optional<std::int64_t> NextAt() const;
    // Runs the next command; `dismiss` closes the newest box. After a
    // dismiss, let the box's loop return before the next. Throws BadInput
    // for a bad or out-of-place line and Mismatch for a check that does not
    // hold; `Line()` names the line.
    void RunNext(const std::function<void()>& dismiss);
    long Line() const { return line_; }

private:
    void ReadAhead();

    Game& game_;
    Playback playback_;
    std::optional<Playback::Step> next_;
    long line_ = 0;
    std::string error_;  // the bad line ahead, if any
    long errorLine_ = 0;
};

}  // namespace quendar
