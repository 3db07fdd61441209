// The script language: the commands that drive the game, one a line, as live
// input or the clock would deliver them; the same commands make a recording.
// A script is read with Parse and written with Format, and the replay prints
// StateLine after every command.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "form.h"

namespace quendar {

// A script line that cannot be carried out. The script stops there.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxLineBytes = 4096;
// The virtual clock of a script or recording never passes this: 24 days,
// 20:31:23.647, as far as one `advance` reaches. Time costs the replay work
// (every timer's every period), so a file cannot ask for endless work.
inline constexpr std::int64_t kMaxClockMs = 2147483647;
inline constexpr std::int64_t kMaxAdvance = kMaxClockMs;
inline constexpr std::int64_t kMaxHold = 3600000;
inline constexpr std::int64_t kMaxAt = kMaxClockMs;

// One command of a script, as live input or the clock would deliver it.
namespace command {
struct Seed {
    std::uint32_t value;
    friend bool operator==(const Seed&, const Seed&) = default;
};
struct Random {  // forced results of the next random directions
    std::vector<std::int32_t> values;
    friend bool operator==(const Random&, const Random&) = default;
};
struct Key {
    std::uint16_t code;
    friend bool operator==(const Key&, const Key&) = default;
};
struct MouseDown {
    std::int32_t x, y;
    friend bool operator==(const MouseDown&, const MouseDown&) = default;
};
struct MouseMove {
    std::int32_t x, y;
    friend bool operator==(const MouseMove&, const MouseMove&) = default;
};
struct Tick {
    TimerId timer;
    friend bool operator==(const Tick&, const Tick&) = default;
};
struct Advance {
    std::int64_t ms;
    friend bool operator==(const Advance&, const Advance&) = default;
};
struct Hold {
    std::int64_t ms;
    friend bool operator==(const Hold&, const Hold&) = default;
};

enum class Variable { Angle, Step, OriginX, OriginY, Direction };
enum class Field { Left, Top, Width, Height, Visible };
struct SetVariable {
    Variable variable;
    std::int64_t value;  // within the variable's own range
    friend bool operator==(const SetVariable&, const SetVariable&) = default;
};
struct SetElement {
    ElementId element;  // one the game plays with
    Field field;
    std::int32_t value;  // 0 or 1 for Visible
    friend bool operator==(const SetElement&, const SetElement&) = default;
};
struct SetTimer {
    TimerId timer;
    bool enabled;
    friend bool operator==(const SetTimer&, const SetTimer&) = default;
};

// What live play adds, for recordings.
struct HoldDismiss {  // boxes stay open until a dismiss line
    friend bool operator==(const HoldDismiss&, const HoldDismiss&) = default;
};
struct Dismiss {  // the newest open box is closed now
    friend bool operator==(const Dismiss&, const Dismiss&) = default;
};
struct At {  // the clock moves on to this time without running a timer
    std::int64_t ms;
    friend bool operator==(const At&, const At&) = default;
};
struct Expect {  // the state line, byte for byte, as it would be printed now
    std::string line;
    friend bool operator==(const Expect&, const Expect&) = default;
};
}  // namespace command

using Command = std::variant<command::Seed, command::Random, command::Key, command::MouseDown,
                             command::MouseMove, command::Tick, command::Advance, command::Hold,
                             command::SetVariable, command::SetElement, command::SetTimer,
                             command::HoldDismiss, command::Dismiss, command::At, command::Expect>;

// A script whose checks fail: the replay differs from what was recorded.
struct Mismatch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A recording's first line names the program, the format and the program's
// version; a newer format than kRecordingFormat is refused.
inline constexpr int kRecordingFormat = 1;
std::string RecordingHeader(std::string_view programVersion);
// Whether `line` is a recording's header. Throws BadInput for the header of
// a newer format.
bool CheckHeader(std::string_view line);

// Why `command` has no place in a recording, which a live game wrote (the
// clock's `advance` and a box's `hold`); nothing for one that has.
std::optional<std::string> NotInRecording(const Command& command);

// A line as a reader takes it: Parse, and for the first line CheckHeader,
// with what they throw caught into `error`. The one place a bad line's
// reason is caught, so that readers of lines stay free of exceptions.
struct ParsedLine {
    std::optional<Command> command;
    bool header = false;  // the first line is a recording's header
    std::string error;
};
ParsedLine ParseLine(std::string_view line, bool first);

// One script line (without its newline) as a command; nothing for a blank or
// comment-only line. Throws BadInput, with the reason, for a line that is not
// a command.
std::optional<Command> Parse(std::string_view line);

// The script line that parses back to `command`.
std::string Format(const Command& command);

// The state at virtual time `t` and the texts of the endings since the last
// line, as one line of JSON without its newline: what the replay prints
// after every command.
std::string StateLine(std::int64_t t, const TForm1& form, const std::vector<std::string>& messages);

}  // namespace quendar
