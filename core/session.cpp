/*
 * Runs one game against a platform's clock, and ties it to a recorder, a player or neither. Open
 * prepares the files before there is a window, and Start attaches the one needed and creates the
 * game. From then on RunDue repeatedly asks NextDue what is due and runs a timer or a recorded
 * command, while the game reports back through the observer methods. The presence of `player_` or
 * `recorder_` is what selects the behaviour throughout. Close finishes the recording and works out
 * the exit status.
 */
#include "session.h"

#include <variant>

#include "layout.h"
#include "replay.h"

namespace quendar {

Opened Open(const CommandLine& line) {
    using Do = CommandLine::Do;
    Opened opened;
    Recording& recording = opened.recording;
    recording.file = line.file;
    // Moves `opened` out, so a caller must return at once. `kind` is set only after a file has
    // passed, so a refused result still says None.
    const auto refuse = [&](Exit status, std::string message) {
        opened.status = StatusOf(status);
        opened.message = std::move(message);
        return std::move(opened);
    };
    std::string error;
    if (line.what == Do::Record) {
        bool exists = false;
        recording.out = CreateNew(line.file, error, exists);
        if (!recording.out)
            return refuse(Exit::BadInput, exists ? says::Exists(line.file)
                                                 : says::CannotCreate(line.file, error));
        recording.kind = Recording::Kind::Write;
    } else if (line.what == Do::Show) {
        std::unique_ptr<ByteSource> file = OpenToRead(line.file, error);
        if (!file) return refuse(Exit::BadInput, says::CannotRead(line.file, error));
        // The same source is read here by the check and later by the player, so it must allow a
        // second reading.
        recording.in = std::make_unique<TwiceReadable>(std::move(file));
        // Whole, before the window opens: a file that would stop part-way is
        // refused now, with where and why.
        const replay::Outcome checked = replay::Check(*recording.in);
        if (checked.status != Exit::Ok)
            return refuse(checked.status, says::AtLine(line.file, checked.line, checked.error));
        recording.kind = Recording::Kind::Show;
    }
    return opened;
}

Session::Session(Platform& platform, TimerClock::Late late)
    : platform_(platform), game_(platform, late), title_(kWindowLayout.Caption) {
    game_.SetObserver(this);
}

Session::~Session() = default;

void Session::RecordTo(std::unique_ptr<ByteSink> file) {
    out_ = std::make_unique<LineFile>(std::move(file));
    // The recorder's times count from the start of the game: with `start_` at 5000, a Now() of
    // 5250 is written as 250.
    recorder_ = std::make_unique<Recorder>(
        game_, [this] { return platform_.Now() - start_; },
        [this](std::string_view lines) { return Write(lines); });
}

void Session::PlayFrom(std::unique_ptr<ByteSource> file) {
    in_ = std::move(file);
    // The player gets a reference only; `in_` keeps the source alive for it.
    player_ = std::make_unique<Player>(game_, *in_);
}

void Session::Start(Recording recording) {
    file_ = std::move(recording.file);
    if (recording.kind == Recording::Kind::Write) RecordTo(std::move(recording.out));
    if (recording.kind == Recording::Kind::Show) PlayFrom(std::move(recording.in));
    // Must come after the recorder or player is attached and before Create, so that anything
    // Create reports is recorded, with a time counted from here.
    start_ = platform_.Now();
    game_.Create();
    if (!player_) return;
    SetTitle(PlayingTitle(file_));
    NoteTheEnd();
}

// A recording shown to its last line has ended; the window stays as it left
// it.
void Session::NoteTheEnd() {
    // A recording that failed keeps its stopped title, and `ended_` lets the end be noted only
    // once.
    if (ended_ || player_->NextAt() || played_ != Exit::Ok) return;
    ended_ = true;
    SetTitle(EndedTitle());
}

bool Session::Write(std::string_view lines) {
    if (out_->Append(lines)) return true;
    platform_.Tell(says::CannotWrite(file_, out_->Error(), out_->Lines()));
    return false;
}

void Session::SetTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    platform_.SetTitle(title_);
}

bool Session::KeyDown(Key key) {
    // `player_` stays set after the recording ends, so input remains shut out then too.
    return !player_ && game_.KeyDown(CodeOf(key));
}

bool Session::PointerDown(std::int32_t x, std::int32_t y) {
    return !player_ && game_.PointerDown(x, y);
}

bool Session::PointerMove(std::int32_t x, std::int32_t y) {
    return !player_ && game_.PointerMove(x, y);
}

bool Session::Apply(const Command& command) {
    // A command the game refuses is not recorded.
    if (!game_.Apply(command)) return false;
    // Input and ticks the game has written down already, as it took them.
    using namespace command;
    if (recorder_ && (std::holds_alternative<Seed>(command) ||
                      std::holds_alternative<command::Random>(command) ||
                      std::holds_alternative<SetVariable>(command) ||
                      std::holds_alternative<SetElement>(command) ||
                      std::holds_alternative<SetTimer>(command)))
        recorder_->Took(command);
    return true;
}

std::optional<std::int64_t> Session::NextDue() const {
    // Makes RunDue stop as well, so no further command runs until the closed box has returned.
    if (closed_ || closing_ > 0) return std::nullopt;
    if (player_) {
        const std::optional<std::int64_t> at = player_->NextAt();
        if (!at) return std::nullopt;
        return start_ + *at;
    }
    const TimerClock& clock = game_.Clock();
    if (const std::optional<TimerId> next = clock.Next()) return clock.DueAt(*next);
    return std::nullopt;
}

void Session::RunDue() {
    for (;;) {
        // Asked afresh each round, since what just ran may have changed the timers, opened a box
        // or closed the session.
        const std::optional<std::int64_t> due = NextDue();
        const std::int64_t now = platform_.Now();
        if (!due || *due > now) return;
        if (player_) {
            PlayOne();
            continue;
        }
        TimerClock& clock = game_.Clock();
        const TimerId timer = *clock.Next();
        // Before Tick, because a box opened there runs this loop again and must find this timer
        // already marked as fired.
        clock.Fired(timer, now);
        game_.Tick(timer);
        platform_.Ticked(timer);
    }
}

// One command of the recording being shown.
void Session::PlayOne() {
    switch (player_->RunNext()) {
        case Player::Ran::Command: break;
        case Player::Ran::Dismiss:
            // Counted before the call, in case the platform closes the box, and BoxClosed runs,
            // within it.
            ++closing_;
            platform_.CloseNewestBox();
            return;
        case Player::Ran::Failed:
            // Kept for Close to return, and it stops NoteTheEnd from replacing the title set
            // below.
            played_ = player_->Status();
            platform_.Tell(says::AtLine(file_, player_->Line(), player_->Error()));
            SetTitle(StoppedTitle(player_->Line()));
            return;
    }
    NoteTheEnd();
}

int Session::Close(int signal) {
    // A second call skips the finishing but still returns the status.
    if (!closed_) {
        closed_ = true;
        if (recorder_) {
            recorder_->Finish();
            // Taken before closing: an earlier failure was already told by Write and is not told
            // twice.
            const bool written = !out_->Failed();
            if (!out_->Close() && written)
                platform_.Tell(says::CannotWrite(file_, out_->Error(), out_->Lines()));
        }
    }
    if (out_ && out_->Failed()) return StatusOf(Exit::WriteFailed);
    if (played_ != Exit::Ok) return StatusOf(played_);
    if (signal) return kSignalStatusBase + signal;
    return StatusOf(Exit::Ok);
}

std::string Session::RecordingClose() const {
    return recorder_ ? recorder_->Closing() : std::string();
}

void Session::Took(const Command& command) {
    if (recorder_) recorder_->Took(command);
}

void Session::Ended(std::string_view text) {
    if (recorder_) recorder_->Ended(text);
}

void Session::BoxOpened() {
    if (recorder_) recorder_->BoxOpened();
}

void Session::BoxClosed() {
    // Boxes closed without the recording's doing arrive here too, and must not take the count
    // below zero.
    if (closing_ > 0) --closing_;
    if (recorder_) recorder_->BoxClosed();
}

}  // namespace quendar
