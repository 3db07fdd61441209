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

#include "game.h"
#include "lines.h"
#include "script.h"
#include "texts.h"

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

    Recorder(const Game& game, Clock clock, Writer writer);

    // The closing check; nothing is recorded after it.
    void Finish();
    // Whether a write failed; the recording stops at the first failure.
    bool Failed() const { return failed_; }
    // The lines written so far.
    long Lines() const { return lines_; }
    // What Finish would write now, leaving the recording to go on: the
    // lines not yet written and a check of the state now.
    std::string Closing() const;

    // Observer
    void Took(const Command& command) override;
    void Ended(std::string_view text) override;
    void BoxOpened() override;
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

// A recording shown in a live front-end at its pace: each command when the
// recording says it is due. Every tick and input comes from the recording.
// The recording was checked whole before (replay::Check); its lines are
// checked again as they run, should the file have changed since.
class Player {
public:
    Player(Game& game, ByteSource& recording);

    // When the next command is due, in milliseconds since the game began;
    // nothing once all have run or one has failed.
    std::optional<std::int64_t> NextAt() const;

    enum class Ran { Command, Dismiss, Failed };
    // Runs the next command. `Dismiss`: the newest box is to close now, and
    // nothing more runs until its loop has returned. `Failed`: a bad or
    // out-of-place line, or a check that does not hold (Error, Status).
    // A command may open a box whose loop runs the next ones beneath it, so
    // RunNext is re-entered from within itself, as a window's handlers are.
    Ran RunNext();
    long Line() const { return line_; }
    const std::string& Error() const { return error_; }
    Exit Status() const { return status_; }

private:
    void ReadAhead();
    Ran Fail(Exit status, std::string why, long line);

    Game& game_;
    LineReader lines_;
    std::optional<Command> next_;
    std::int64_t nextAt_ = 0;
    long nextLine_ = 0;
    std::int64_t at_ = 0;  // the time the lines so far say
    std::string bad_;      // why the line ahead cannot run, if it cannot
    long line_ = 0;
    std::string error_;
    Exit status_ = Exit::Ok;
    bool failed_ = false;
};

// The check of an expect line against the game as it is now: nothing when
// it holds, else what differs.
std::optional<std::string> Differs(const command::Expect& expect, std::int64_t now,
                                   const Game& game);

}  // namespace quendar
