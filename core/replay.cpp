#include "replay.h"

#include <algorithm>

#include "lines.h"
#include "record.h"

namespace quendar::replay {

Engine::Engine(BoxLines* boxLines)
    : boxLines_(boxLines), session_(static_cast<Platform&>(*this), TimerClock::Late::CatchUp) {
    game().KeepMessages();
    session_.Start();
}

void Engine::Halt(Exit status, std::string why) {
    if (!stop_) stop_ = Stop{status, std::move(why)};
}

void Engine::ShowMessage(std::string_view) {
    // The box's own event loop keeps the other timers ticking until dismissed.
    if (stop_) return;
    if (!holdDismiss_)
        RunFor(hold_, command::Hold{hold_});
    else if (boxLines_)
        boxLines_->RunBeneathBox();
}

bool Engine::RunFor(std::int64_t ms, const Command& command) {
    if (ms > kMaxClockMs - now_) {
        Halt(Exit::BadInput, Format(command) + " would take the clock past " +
                                 std::to_string(kMaxClockMs) + " ms, the most a script may run");
        return false;
    }
    RunUntil(now_ + ms);
    return true;
}

// The virtual clock moves from one timer due to the next; a timer left due
// by `at`, which moves the clock without running any, runs late, now. The
// clock never goes back.
void Engine::RunUntil(std::int64_t end) {
    while (!stop_) {
        const std::optional<std::int64_t> due = session_.NextDue();
        if (!due || *due > end) break;
        now_ = std::max(now_, *due);
        session_.RunDue();
    }
    now_ = std::max(now_, end);
}

void Engine::Advance(std::int64_t ms) { RunFor(ms, command::Advance{ms}); }

bool Engine::Apply(const Command& command) {
    if (stop_) return false;
    if (session_.Apply(command)) return !stop_;
    if (const auto* advance = std::get_if<command::Advance>(&command)) {
        Advance(advance->ms);
    } else if (const auto* hold = std::get_if<command::Hold>(&command)) {
        hold_ = hold->ms;
        holdDismiss_ = false;
    } else if (std::holds_alternative<command::HoldDismiss>(command)) {
        holdDismiss_ = true;
    } else if (const auto* at = std::get_if<command::At>(&command)) {
        if (at->ms < now_)
            Halt(Exit::BadInput,
                 "at " + std::to_string(at->ms) + " is before the clock's " + std::to_string(now_));
        else
            now_ = at->ms;
    } else if (const auto* expect = std::get_if<command::Expect>(&command)) {
        if (auto differs = Differs(*expect, now_, game())) Halt(Exit::Mismatch, *differs);
    } else if (std::holds_alternative<command::Dismiss>(command)) {
        // Only reached with no box held open for it: a held box takes its
        // dismiss line itself.
        Halt(Exit::BadInput, "no message box is open to dismiss");
    }
    return !stop_;
}

std::string Engine::TakeStateLine() { return StateLine(now_, Form(), game().TakeMessages()); }

namespace {

// A script read line by line; a box held until dismissed runs the lines
// that follow beneath it.
class Script final : public BoxLines {
public:
    // `recordingOnly`: input that is not a recording stops at its first line.
    Script(ByteSource& in, ByteSink* out, bool recordingOnly)
        : lines_(in), out_(out), recordingOnly_(recordingOnly), engine_(this) {}

    Outcome Run() {
        Print();
        RunLines(false);
        Outcome outcome;
        if (const std::optional<Stop>& stop = engine_.Stopped()) {
            outcome.status = stop->status;
            outcome.error = stop->why;
            outcome.line = std::max(1L, stopLine_);
        }
        outcome.recording = lines_.Recording();
        outcome.empty = lines_.Empty();
        return outcome;
    }

    void RunBeneathBox() override { RunLines(true); }

private:
    void Halt(Exit status, std::string why) {
        stopLine_ = lines_.Line();
        engine_.Halt(status, std::move(why));
    }

    bool NotARecording() {
        if (!recordingOnly_ || lines_.Recording()) return false;
        Halt(Exit::BadInput, lines_.Empty() ? "empty, not a Quendar recording"
                                            : "not a Quendar recording: its first line is not "
                                              "\"# Quendar recording, format N, ...\"");
        stopLine_ = 1;
        return true;
    }

    // Returns at the end of input, at the dismiss of the box it runs under,
    // or once the engine has stopped.
    void RunLines(bool beneathBox) {
        while (!engine_.Stopped()) {
            const std::optional<Command> command = lines_.Next();
            if (!command) {
                if (!lines_.Error().empty()) Halt(Exit::BadInput, lines_.Error());
                NotARecording();
                return;
            }
            if (NotARecording()) return;
            if (lines_.Recording())
                if (auto misplaced = NotInRecording(*command)) return Halt(Exit::BadInput, *misplaced);
            const bool dismiss = std::holds_alternative<command::Dismiss>(*command);
            const long line = lines_.Line();
            if (!(dismiss && beneathBox) && !engine_.Apply(*command)) {
                // Stopped on this line, or on one a box it opened ran.
                if (stopLine_ == 0) stopLine_ = line;
                return;
            }
            Print();
            if (dismiss) return;
        }
    }

    void Print() {
        if (engine_.Stopped()) return;
        if (!out_) return engine_.ForgetMessages();
        std::string line = engine_.TakeStateLine();
        line += '\n';
        if (!out_->Write(line)) Halt(Exit::WriteFailed, says::CannotWriteOutput(out_->Error()));
    }

    LineReader lines_;
    ByteSink* out_;
    bool recordingOnly_;
    long stopLine_ = 0;
    Engine engine_;
};

}  // namespace

Outcome Run(ByteSource& in, ByteSink* out) { return Script(in, out, false).Run(); }

Outcome Check(ByteSource& in) {
    Outcome outcome = Script(in, nullptr, true).Run();
    if (outcome.status == Exit::Ok && !in.Rewind()) {
        outcome.status = Exit::BadInput;
        outcome.error = "cannot read it again to show it: " + in.Error();
    }
    return outcome;
}

}  // namespace quendar::replay
