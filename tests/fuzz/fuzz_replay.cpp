// libFuzzer target over the replay tool: any bytes must give state lines and
// either exit status 0 or a "line N: " error with status 2. Never a crash, a
// hang, undefined behaviour or memory that grows without bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <optional>
#include <variant>
#include <vector>

#include "lines.h"
#include "memory_files.h"
#include "replay.h"

namespace {

namespace replay = quendar::replay;
using namespace quendar;

// The tool runs whatever virtual time a script asks for: `advance 2147483647`
// with the ball in flight is about 190 million handler calls, and every held
// message box may run its timers for an hour, nested up to 32 deep. That is
// the tool's contract for real scripts, but a fuzzer needs each input to
// finish in milliseconds, so inputs that may ask for more than this much
// virtual time are not run at all.
constexpr std::int64_t kVirtualBudgetMs = 3'600'000;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "fuzz_replay: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// What the tool makes of each line, up to the first it must stop at.
struct ScriptLine {
    std::optional<Command> command;  // nothing for a blank or comment line
    bool bad = false;
};

std::vector<ScriptLine> ReadScript(const std::string& script) {
    quendar::testing::StringSource in(script);
    LineReader reader(in);
    std::vector<ScriptLine> lines;
    while (const std::optional<Command> command = reader.Next()) {
        lines.resize(static_cast<std::size_t>(reader.Line()));
        lines.back().command = command;
    }
    if (!reader.Error().empty()) {
        lines.resize(static_cast<std::size_t>(reader.Line()));
        lines.back().bad = true;
    }
    return lines;
}

// An upper bound on the virtual time the script may run. A command that can
// end a game (`advance`, `tick`) may open message boxes; each level of
// nesting runs at most `hold` past the one it opened in. `at` runs no timer
// itself, but the next `advance` or `tick` may catch up every period it
// skipped, so from then the time it moved to counts in full. An `advance`
// that would take the clock past its bound stops the script there, running
// nothing more.
std::int64_t VirtualTimeBound(const std::vector<ScriptLine>& lines) {
    // `clock` never runs ahead of the engine's, which boxes move on too.
    std::int64_t total = 0, hold = 0, clock = 0;
    for (const ScriptLine& line : lines) {
        if (!line.command) continue;
        if (const auto* h = std::get_if<command::Hold>(&*line.command)) hold = h->ms;
        if (const auto* at = std::get_if<command::At>(&*line.command))
            clock = std::max(clock, at->ms);
        if (const auto* a = std::get_if<command::Advance>(&*line.command)) {
            if (a->ms > quendar::kMaxClockMs - clock) break;
            clock += a->ms;
            total += a->ms;
        }
        if (std::holds_alternative<command::Advance>(*line.command) ||
            std::holds_alternative<command::Tick>(*line.command))
            total = std::max(total, clock) + quendar::kMaxOpenMessages * hold;
        if (total > kVirtualBudgetMs) break;
    }
    return total;
}

// Matches one state line against its one shape: exact keys in their order.
class StateLine {
public:
    explicit StateLine(std::string_view line) : rest_(line), line_(line) {}

    void Check(std::int64_t& clock) {
        Literal("{\"t\":");
        const std::int64_t t = Integer(0, INT64_MAX);
        if (t < clock) Fail("virtual clock went back", line_);
        clock = t;
        for (const quendar::ElementId id : quendar::AllOf<quendar::ElementId>()) {
            if (!quendar::kElements[quendar::IndexOf(id)].Played) continue;
            Literal(",\"");
            Literal(quendar::NameOf(id));
            Literal("\":{\"Left\":");
            Integer(INT32_MIN, INT32_MAX);
            Literal(",\"Top\":");
            Integer(INT32_MIN, INT32_MAX);
            Literal(",\"Width\":");
            Integer(INT32_MIN, INT32_MAX);
            Literal(",\"Height\":");
            Integer(INT32_MIN, INT32_MAX);
            Literal(",\"Visible\":");
            Boolean();
            Literal("}");
        }
        for (const quendar::TimerId id : quendar::AllOf<quendar::TimerId>()) {
            if (!quendar::kTimers[quendar::IndexOf(id)].Switched) continue;
            Literal(",\"");
            Literal(quendar::NameOf(id));
            Literal("\":");
            Boolean();
        }
        Literal(",\"Angle\":");
        Integer(INT64_MIN, INT64_MAX);
        Literal(",\"Step\":");
        Integer(INT64_MIN, INT64_MAX);
        Literal(",\"OriginX\":");
        Integer(INT32_MIN, INT32_MAX);
        Literal(",\"OriginY\":");
        Integer(INT32_MIN, INT32_MAX);
        Literal(",\"Direction\":");
        Integer(0, 255);
        Literal(",\"messages\":[");
        for (bool first = true; !rest_.starts_with("]"); first = false) {
            if (!first) Literal(",");
            Message();
        }
        Literal("]}");
        if (!rest_.empty()) Fail("trailing text in state line", line_);
    }

private:
    void Literal(std::string_view text) {
        if (!rest_.starts_with(text)) Fail("state line does not have its shape", line_);
        rest_.remove_prefix(text.size());
    }

    void Boolean() {
        if (rest_.starts_with("true"))
            rest_.remove_prefix(4);
        else
            Literal("false");
    }

    // JSON integer: optional minus, no leading zeros, within [lo, hi].
    std::int64_t Integer(std::int64_t lo, std::int64_t hi) {
        const bool negative = rest_.starts_with("-");
        if (negative) rest_.remove_prefix(1);
        std::size_t digits = 0;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') ++digits;
        if (digits == 0 || digits > 19 || (digits > 1 && rest_[0] == '0'))
            Fail("bad number in state line", line_);
        // Magnitudes up to 2^63 fit an unsigned accumulator.
        std::uint64_t magnitude = 0;
        for (std::size_t i = 0; i < digits; ++i) magnitude = magnitude * 10 + (rest_[i] - '0');
        rest_.remove_prefix(digits);
        if (magnitude > (negative ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX}))
            Fail("number out of range in state line", line_);
        const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude)
                                            : static_cast<std::int64_t>(magnitude);
        if (value < lo || value > hi) Fail("number out of range in state line", line_);
        return value;
    }

    // The only messages the game has.
    void Message() {
        for (const std::string_view text : {quendar::kWon, quendar::kBurnt, quendar::kLostBall}) {
            const std::string quoted = "\"" + std::string(text) + "\"";
            if (rest_.starts_with(quoted)) {
                rest_.remove_prefix(quoted.size());
                return;
            }
        }
        Fail("unknown message in state line", line_);
    }

    std::string_view rest_;
    std::string_view line_;
};

void CheckOutput(const std::vector<ScriptLine>& lines, int status, std::string_view out,
                 std::string_view err) {
    constexpr int kBadInputStatus = StatusOf(Exit::BadInput);
    constexpr int kMismatchStatus = StatusOf(Exit::Mismatch);
    if (status != 0 && status != kBadInputStatus && status != kMismatchStatus)
        Fail("exit status", std::to_string(status));
    const bool failed = status != 0;

    // Which line failed, if any, and how many commands ran before it.
    std::size_t failedLine = 0;
    if (failed) {
        if (!err.starts_with("line ")) Fail("error without its line number", err);
        std::size_t i = 5;
        while (i < err.size() && err[i] >= '0' && err[i] <= '9')
            failedLine = failedLine * 10 + static_cast<std::size_t>(err[i++] - '0');
        if (i == 5 || err[5] == '0' || !err.substr(i).starts_with(": "))
            Fail("error without its line number", err);
        if (failedLine > lines.size()) Fail("error names a line past the end", err);
        // A failed check says so, then the recorded and the replayed states.
        const auto newlines = std::count(err.begin(), err.end(), '\n');
        if (err.size() <= i + 2 || err.back() != '\n' ||
            newlines != (status == kMismatchStatus ? 3 : 1))
            Fail("error is not the lines it should be", err);
        if ((status == kMismatchStatus) !=
            err.substr(i).starts_with(": the game differs from the recording\n"))
            Fail("error does not match its status", err);
    } else if (!err.empty()) {
        Fail("error text with exit status 0", err);
    }
    // Whatever the file held, what is said of it is safe to print.
    for (const char c : err)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            Fail("a control byte in the error", err);

    if (!failed && !lines.empty() && lines.back().bad)
        Fail("a bad line went through", std::to_string(lines.size()));
    std::size_t commands = 0;
    bool heldUntilDismissed = false;
    const std::size_t ran = failed ? failedLine - 1 : lines.size();
    for (std::size_t i = 0; i < ran; ++i) {
        if (!lines[i].command) continue;
        ++commands;
        heldUntilDismissed =
            heldUntilDismissed || std::holds_alternative<command::HoldDismiss>(*lines[i].command);
    }

    // One state line for start-up, one for each command carried out. A line
    // that opened a box held until dismissed prints once the box is closed,
    // so a script stopped beneath such a box has printed fewer.
    std::size_t stateLines = 0;
    std::int64_t clock = 0;
    while (!out.empty()) {
        const std::size_t newline = out.find('\n');
        if (newline == std::string_view::npos) Fail("state line without its newline", out);
        StateLine(out.substr(0, newline)).Check(clock);
        out.remove_prefix(newline + 1);
        ++stateLines;
    }
    const bool fewerAllowed = failed && heldUntilDismissed;
    if (stateLines != commands + 1 && !(fewerAllowed && stateLines >= 1 && stateLines < commands + 1))
        Fail("state lines do not match the commands",
             std::to_string(stateLines) + " lines for " + std::to_string(commands) + " commands");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    const std::vector<ScriptLine> lines = ReadScript(script);
    if (VirtualTimeBound(lines) > kVirtualBudgetMs) return -1;  // not worth keeping either

    quendar::testing::StringSource in(script);
    std::string out;
    quendar::testing::StringSink sink(out);
    const replay::Outcome outcome = replay::Run(in, &sink);
    // As the tool reports it.
    const std::string err = outcome.status == Exit::Ok ? std::string()
                            : "line " + std::to_string(outcome.line) + ": " + outcome.error + "\n";
    CheckOutput(lines, StatusOf(outcome.status), out, err);
    return 0;
}
