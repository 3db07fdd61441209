#include "record.h"

#include <utility>

namespace quendar {

Recorder::Recorder(const Game& game, Clock clock, Writer writer)
    : game_(game), clock_(std::move(clock)), writer_(std::move(writer)) {
    pending_ = RecordingHeader(kVersion) + '\n';
    Line(command::HoldDismiss{});
    Flush();
}

void Recorder::Line(const Command& command) {
    if (finished_ || failed_) return;
    pending_ += Format(command);
    pending_ += '\n';
    ++lines_;
    // The replay prints the state after every line, with the texts of the
    // endings since the line before.
    unprinted_.clear();
}

std::string Recorder::State() const { return StateLine(at_, game_.Form(), unprinted_); }

// Before the next line, once an ending has run its course: the state then,
// as the replay would print it.
void Recorder::ExpectIfDue() {
    if (!endingDone_) return;
    endingDone_ = false;
    Line(command::Expect{State()});
}

// An ending at the bound opens no box: it is over, and its text printed with
// the line it ran in, once its handler returns. An ending that opens a box
// leaves its text to the first line carried out beneath the box.
void Recorder::Ended(std::string_view text) {
    if (game_.OpenBoxes() >= kMaxOpenMessages)
        endingDone_ = true;
    else
        unprinted_.emplace_back(text);
}

void Recorder::Took(const Command& command) {
    ExpectIfDue();
    if (const std::int64_t now = clock_(); now > at_) {
        at_ = now;
        Line(command::At{now});
    }
    Line(command);
    if (at_ - flushedAt_ >= kFlushMs) Flush();
}

void Recorder::BoxOpened() { Flush(); }

void Recorder::BoxClosed() {
    if (const std::int64_t now = clock_(); now > at_) {
        at_ = now;
        Line(command::At{now});
    }
    Line(command::Dismiss{});
    endingDone_ = true;
    Flush();
}

void Recorder::Finish() {
    if (finished_) return;
    endingDone_ = false;
    Line(command::Expect{State()});
    Flush();
    finished_ = true;
}

void Recorder::Flush() {
    flushedAt_ = at_;
    if (failed_ || pending_.empty()) return;
    failed_ = !writer_(pending_);
    pending_.clear();
}

std::string Recorder::Closing() const {
    Recorder copy = *this;
    std::string lines;
    copy.failed_ = false;
    copy.writer_ = [&lines](std::string_view text) {
        lines += text;
        return true;
    };
    copy.Finish();
    return lines;
}

std::optional<std::string> Differs(const command::Expect& expect, std::int64_t now,
                                   const Game& game) {
    const std::string state = StateLine(now, game.Form(), game.Messages());
    if (state == expect.line) return std::nullopt;
    return "the game differs from the recording\n  recorded: " + Printable(expect.line) +
           "\n  replayed: " + state;
}

Player::Player(Game& game, ByteSource& recording) : game_(game), lines_(recording) {
    // Texts are taken after every line, as the replay prints them, so that
    // checks see the same.
    game_.KeepMessages();
    ReadAhead();
}

// A bad line is reported when its turn comes, after the lines before it.
void Player::ReadAhead() {
    next_ = lines_.Next();
    nextLine_ = lines_.Line();
    if (!next_) {
        bad_ = lines_.Error();
        return;
    }
    if (const auto* at = std::get_if<command::At>(&*next_)) {
        if (at->ms < at_) {
            bad_ = "at " + std::to_string(at->ms) + " is before the clock's " + std::to_string(at_);
            next_.reset();
            return;
        }
        at_ = at->ms;
    }
    nextAt_ = at_;
}

std::optional<std::int64_t> Player::NextAt() const {
    if (failed_) return std::nullopt;
    if (next_) return nextAt_;
    if (!bad_.empty()) return at_;
    return std::nullopt;
}

Player::Ran Player::Fail(Exit status, std::string why, long line) {
    failed_ = true;
    status_ = status;
    error_ = std::move(why);
    line_ = line;
    return Ran::Failed;
}

Player::Ran Player::RunNext() {
    if (failed_) return Ran::Failed;
    if (!next_) {
        if (!bad_.empty()) return Fail(Exit::BadInput, bad_, nextLine_);
        return Ran::Command;  // the end: nothing to run
    }
    const Command command = std::move(*next_);
    const std::int64_t at = nextAt_;
    line_ = nextLine_;
    // Read on first: the command may run the next ones beneath its box.
    ReadAhead();
    Ran ran = Ran::Command;
    if (game_.Apply(command)) {
    } else if (std::holds_alternative<command::Dismiss>(command)) {
        if (game_.OpenBoxes() == 0) return Fail(Exit::BadInput, "no message box is open to dismiss", line_);
        ran = Ran::Dismiss;
    } else if (const auto* expect = std::get_if<command::Expect>(&command)) {
        if (auto differs = Differs(*expect, at, game_)) return Fail(Exit::Mismatch, *differs, line_);
    } else if (auto misplaced = NotInRecording(command)) {
        return Fail(Exit::BadInput, *misplaced, line_);
    }
    game_.TakeMessages();
    return ran;
}

}  // namespace quendar
