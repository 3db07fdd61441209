#include "replay.h"

#include "record.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace quendar::replay {

Engine::Engine(BoxLines* boxLines)
    : boxLines_(boxLines),
      game_(static_cast<Toolkit&>(*this)),
      clock_(game_.Form(), now_, TimerClock::Late::CatchUp) {
    game_.KeepMessages();
    game_.Create();
}

void Engine::TimerSwitched(TimerId timer, bool enabled) { clock_.Switched(timer, enabled, now_); }

void Engine::ShowMessage(std::string_view) {
    // The box's own event loop keeps the other timers ticking until dismissed.
    if (!holdDismiss_)
        RunUntil(now_ + hold_);
    else if (boxLines_)
        boxLines_->RunBeneathBox();
}

void Engine::RunUntil(std::int64_t end) {
    while (const std::optional<TimerId> next = clock_.Next()) {
        const std::int64_t due = clock_.DueAt(*next);
        if (due > end) break;
        // A timer left due by `at`, which moves the clock without running
        // any, runs late, now; the clock never goes back.
        now_ = std::max(now_, due);
        clock_.Fired(*next, now_);
        game_.Tick(*next);
    }
    if (now_ < end) now_ = end;
}

void Engine::Advance(std::int64_t ms) { RunUntil(now_ + ms); }

void Engine::Apply(const Command& command) {
    if (game_.Apply(command)) return;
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
        CheckExpect(*expect, now_, game_);
    } else if (std::holds_alternative<command::Dismiss>(command)) {
        // Only reached with no box held open for it: a held box takes its
        // dismiss line itself.
        throw BadInput("no message box is open to dismiss");
    }
}

std::string Engine::TakeStateLine() { return StateLine(now_, game_.Form(), game_.TakeMessages()); }

namespace {

// A script read line by line; a box held until dismissed runs the lines
// that follow beneath it.
class Script final : public BoxLines {
public:
    Script(std::istream& in, std::ostream& out) : in_(in), out_(out), engine_(this) {}

    long Number() const { return number_; }

    void Run() {
        out_ << engine_.TakeStateLine() << '\n';
        RunLines(false);
    }

    void RunBeneathBox() override { RunLines(true); }

private:
    // Returns at the end of input, or at the dismiss of the box it runs under.
    void RunLines(bool beneathBox) {
        std::string line;
        bool tooLong = false, ended = false;
        while (ReadLine(in_, line, tooLong, &ended)) {
            ++number_;
            if (tooLong) throw BadInput("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
            if (number_ == 1) recording_ = CheckHeader(line);
            // A recording is written a whole line at a time: a last line cut
            // short is a damaged file, not a shorter command.
            if (recording_ && !ended) throw BadInput("recording cut off in the middle of a line");
            const std::optional<Command> command = Parse(line);
            if (!command) continue;
            const bool dismiss = std::holds_alternative<command::Dismiss>(*command);
            if (!(dismiss && beneathBox)) engine_.Apply(*command);
            out_ << engine_.TakeStateLine() << '\n';
            if (dismiss) return;
        }
    }

    std::istream& in_;
    std::ostream& out_;
    long number_ = 0;
    bool recording_ = false;
    Engine engine_;
};

}  // namespace

int Run(std::istream& in, std::ostream& out, std::ostream& err) {
    Script script(in, out);
    try {
        script.Run();
    } catch (const BadInput& e) {
        out.flush();
        err << "line " << script.Number() << ": " << e.what() << '\n';
        return kBadInputStatus;
    } catch (const Mismatch& e) {
        out.flush();
        err << "line " << script.Number() << ": " << e.what() << '\n';
        return kMismatchStatus;
    }
    out.flush();
    return 0;
}

}  // namespace quendar::replay
