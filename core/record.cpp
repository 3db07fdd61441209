#include "record.h"

#include <utility>

namespace quendar {

Recorder::Recorder(const Game& game, Clock clock, Writer writer, std::string_view programVersion)
    : game_(game), clock_(std::move(clock)), writer_(std::move(writer)) {
    pending_ = RecordingHeader(programVersion) + '\n';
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

void Recorder::BoxOpened(std::string_view) { Flush(); }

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

std::optional<Playback::Step> Playback::Next() {
    while (offset_ < text_.size()) {
        std::size_t end = text_.find('\n', offset_);
        if (end == std::string::npos) end = text_.size();
        const std::string_view line(text_.data() + offset_, end - offset_);
        const bool ended = end < text_.size();
        offset_ = end + 1;
        ++line_;
        if (line.size() > kMaxLineBytes)
            throw BadInput("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        if (line_ == 1) recording_ = CheckHeader(line);
        if (recording_ && !ended) throw BadInput("recording cut off in the middle of a line");
        std::optional<Command> command = Parse(line);
        if (!command) continue;
        if (const auto* at = std::get_if<command::At>(&*command)) {
            if (at->ms < at_)
                throw BadInput("at " + std::to_string(at->ms) + " is before the clock's " +
                               std::to_string(at_));
            at_ = at->ms;
        }
        return Step{at_, std::move(*command), line_};
    }
    return std::nullopt;
}

void CheckExpect(const command::Expect& expect, std::int64_t now, const Game& game) {
    const std::string state = StateLine(now, game.Form(), game.Messages());
    if (state != expect.line)
        throw Mismatch("the game differs from the recording\n  recorded: " + expect.line +
                       "\n  replayed: " + state);
}

Player::Player(Game& game, std::string recording)
    : game_(game), playback_(std::move(recording)) {
    // Texts are taken after every line, as the replay prints them, so that
    // checks see the same.
    game_.KeepMessages();
    ReadAhead();
}

// A bad line is reported when its turn comes, after the lines before it.
void Player::ReadAhead() {
    try {
        next_ = playback_.Next();
    } catch (const BadInput& e) {
        next_.reset();
        error_ = e.what();
        errorLine_ = playback_.Line();
    }
}

std::optional<std::int64_t> Player::NextAt() const {
    if (next_) return next_->at;
    if (!error_.empty()) return 0;
    return std::nullopt;
}

void Player::RunNext(const std::function<void()>& dismiss) {
    if (!next_) {
        if (error_.empty()) return;
        line_ = errorLine_;
        throw BadInput(error_);
    }
    const Playback::Step step = std::move(*next_);
    line_ = step.line;
    // Read on first: the command may run the next ones beneath its box.
    ReadAhead();
    const Command& command = step.command;
    if (game_.Apply(command)) {
    } else if (std::holds_alternative<command::Dismiss>(command)) {
        if (game_.OpenBoxes() == 0) throw BadInput("no message box is open to dismiss");
        dismiss();
    } else if (const auto* expect = std::get_if<command::Expect>(&command)) {
        CheckExpect(*expect, step.at, game_);
    } else if (std::holds_alternative<command::Advance>(command) ||
               std::holds_alternative<command::Hold>(command)) {
        throw BadInput(Format(command) + " belongs in a script for quendar-replay, not a recording");
    }
    game_.TakeMessages();
}

}  // namespace quendar
