#include "replay.h"

#include <istream>
#include <ostream>

namespace quendar::replay {

Engine::Engine()
    : game_(static_cast<Toolkit&>(*this)), clock_(game_.Form(), now_, TimerClock::Late::CatchUp) {
    game_.Create();
}

void Engine::TimerSwitched(TimerId timer, bool enabled) { clock_.Switched(timer, enabled, now_); }

void Engine::ShowMessage(std::string_view) {
    // The box's own event loop keeps the other timers ticking until dismissed.
    RunUntil(now_ + hold_);
}

void Engine::RunUntil(std::int64_t end) {
    while (const std::optional<TimerId> next = clock_.Next()) {
        const std::int64_t due = clock_.DueAt(*next);
        if (due > end) break;
        now_ = due;
        clock_.Fired(*next, now_);
        game_.Tick(*next);
    }
    if (now_ < end) now_ = end;
}

void Engine::Advance(std::int64_t ms) { RunUntil(now_ + ms); }

void Engine::Apply(const Command& command) {
    if (game_.Apply(command)) return;
    if (const auto* advance = std::get_if<command::Advance>(&command)) Advance(advance->ms);
    if (const auto* hold = std::get_if<command::Hold>(&command)) hold_ = hold->ms;
}

std::string Engine::TakeStateLine() { return StateLine(now_, game_.Form(), game_.TakeMessages()); }

int Run(std::istream& in, std::ostream& out, std::ostream& err) {
    Engine engine;
    out << engine.TakeStateLine() << '\n';
    std::string line;
    bool tooLong = false;
    for (long number = 1; ReadLine(in, line, tooLong); ++number) {
        try {
            if (tooLong) throw BadInput("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
            const std::optional<Command> command = Parse(line);
            if (!command) continue;
            engine.Apply(*command);
        } catch (const BadInput& e) {
            out.flush();
            err << "line " << number << ": " << e.what() << '\n';
            return 2;
        }
        out << engine.TakeStateLine() << '\n';
    }
    out.flush();
    return 0;
}

}  // namespace quendar::replay
