#include "replay.h"

#include <algorithm>

#include "lines.h"
#include "record.h"

namespace quendar::replay {

namespace {

std::int64_t Later(std::int64_t now, std::int64_t ms, const Command& command) {
    if (ms > kMaxClockMs - now)
        throw BadInput(Format(command) + " would take the clock past " +
                       std::to_string(kMaxClockMs) + " ms, the most a script may run");
    return now + ms;
}

}  // namespace

Engine::Engine(BoxLines* boxLines)
    : boxLines_(boxLines), session_(static_cast<Platform&>(*this), TimerClock::Late::CatchUp) {
    game().KeepMessages();
    session_.Start();
}

void Engine::ShowMessage(std::string_view) {
    // The box's own event loop keeps the other timers ticking until dismissed.
    if (!holdDismiss_)
        RunUntil(Later(now_, hold_, command::Hold{hold_}));
    else if (boxLines_)
        boxLines_->RunBeneathBox();
}

// The virtual clock moves from one timer due to the next; a timer left due
// by `at`, which moves the clock without running any, runs late, now. The
// clock never goes back.
void Engine::RunUntil(std::int64_t end) {
    while (const std::optional<std::int64_t> due = session_.NextDue()) {
        if (*due > end) break;
        now_ = std::max(now_, *due);
        session_.RunDue();
    }
    now_ = std::max(now_, end);
}

void Engine::Advance(std::int64_t ms) { RunUntil(Later(now_, ms, command::Advance{ms})); }

void Engine::Apply(const Command& command) {
    if (session_.Apply(command)) return;
    if (const auto* advance = std::get_if<command::Advance>(&command)) {
        Advance(advance->ms);
    } else if (const auto* hold = std::get_if<command::Hold>(&command)) {
        hold_ = hold->ms;
        holdDismiss_ = false;
    } else if (std::holds_alternative<command::HoldDismiss>(command)) {
        holdDismiss_ = true;
    } else if (const auto* at = std::get_if<command::At>(&command)) {
        if (at->ms < now_)
            throw BadInput("at " + std::to_string(at->ms) + " is before the clock's " +
                           std::to_string(now_));
        now_ = at->ms;
    } else if (const auto* expect = std::get_if<command::Expect>(&command)) {
        if (auto differs = Differs(*expect, now_, game())) throw Mismatch(*differs);
    } else if (std::holds_alternative<command::Dismiss>(command)) {
        // Only reached with no box held open for it: a held box takes its
        // dismiss line itself.
        throw BadInput("no message box is open to dismiss");
    }
}

std::string Engine::TakeStateLine() { return StateLine(now_, Form(), game().TakeMessages()); }

namespace {

// A script read line by line; a box held until dismissed runs the lines
// that follow beneath it.
class Script final : public BoxLines {
public:
    struct WriteFailed {};
    struct NotARecording {};

    // `recordingOnly`: input that is not a recording stops at its first line.
    Script(ByteSource& in, ByteSink* out, bool recordingOnly)
        : lines_(in), out_(out), recordingOnly_(recordingOnly), engine_(this) {}

    const LineReader& Lines() const { return lines_; }

    void Run() {
        Print();
        RunLines(false);
    }

    void RunBeneathBox() override { RunLines(true); }

private:
    // Returns at the end of input, or at the dismiss of the box it runs under.
    void RunLines(bool beneathBox) {
        while (const std::optional<Command> command = lines_.Next()) {
            if (recordingOnly_ && !lines_.Recording()) throw NotARecording();
            if (lines_.Recording())
                if (auto misplaced = NotInRecording(*command)) throw BadInput(*misplaced);
            const bool dismiss = std::holds_alternative<command::Dismiss>(*command);
            if (!(dismiss && beneathBox)) engine_.Apply(*command);
            Print();
            if (dismiss) return;
        }
        if (!lines_.Error().empty()) throw BadInput(lines_.Error());
        if (recordingOnly_ && !lines_.Recording()) throw NotARecording();
    }

    void Print() {
        if (!out_) return engine_.ForgetMessages();
        std::string line = engine_.TakeStateLine();
        line += '\n';
        if (!out_->Write(line)) throw WriteFailed();
    }

    LineReader lines_;
    ByteSink* out_;
    bool recordingOnly_;
    Engine engine_;
};

Outcome RunScript(ByteSource& in, ByteSink* out, bool recordingOnly) {
    Script script(in, out, recordingOnly);
    Outcome outcome;
    const auto stop = [&](Exit status, std::string why) {
        outcome.status = status;
        outcome.line = script.Lines().Line();
        outcome.error = std::move(why);
    };
    try {
        script.Run();
    } catch (const BadInput& e) {
        stop(Exit::BadInput, e.what());
    } catch (const Mismatch& e) {
        stop(Exit::Mismatch, e.what());
    } catch (const Script::WriteFailed&) {
        stop(Exit::WriteFailed, says::CannotWriteOutput(out->Error()));
    } catch (const Script::NotARecording&) {
        stop(Exit::BadInput, script.Lines().Empty()
                                 ? "empty, not a Quendar recording"
                                 : "not a Quendar recording: its first line is not \"# Quendar "
                                   "recording, format N, ...\"");
        outcome.line = 1;
    }
    outcome.recording = script.Lines().Recording();
    outcome.empty = script.Lines().Empty();
    return outcome;
}

}  // namespace

Outcome Run(ByteSource& in, ByteSink* out) { return RunScript(in, out, false); }

Outcome Check(ByteSource& in) {
    Outcome outcome = RunScript(in, nullptr, true);
    if (outcome.status == Exit::Ok && !in.Rewind()) {
        outcome.status = Exit::BadInput;
        outcome.error = "cannot read it again to show it: " + in.Error();
    }
    return outcome;
}

}  // namespace quendar::replay
