/*
 * Turns script lines into Command values and back, and prints the game's state as one line of
 * JSON. A line goes from ParseLine to Parse, which takes expect lines aside because their text
 * must stay untouched; the rest goes through SplitWords and ParseWords, with ParseSet for `set`.
 * Errors travel as BadInput until ParseLine turns them into text. Format uses the same name tables
 * as ParseSet, so what it writes can be read back. Nothing is kept between calls, but the split
 * words are views into the caller's line and must not outlive it.
 */
#include "script.h"

#include <algorithm>
#include <charconv>

#include "texts.h"

namespace quendar {

namespace {

using namespace command;

// Takes the whole word or throws, with both limits included. A minus sign is accepted but a plus
// sign is not, and leading zeros are harmless: "007" gives 7.
std::int64_t ParseNumber(std::string_view word, std::int64_t lo, std::int64_t hi) {
    // The search for a non-digit starts at 1 after a minus sign, else at 0, so "-12" passes and
    // "1-2" does not. The empty test must come first because word[0] needs a character; a lone "-"
    // leaves nothing to search and has to be excluded by itself.
    const bool digits = !word.empty() && word.find_first_not_of("0123456789", word[0] == '-') ==
                                             std::string_view::npos && word != "-";
    std::int64_t value = 0;
    if (!digits) throw BadInput(Quoted(word) + " is not a whole decimal number");
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < lo || value > hi)
        throw BadInput(std::string(word) + " is out of range (" + std::to_string(lo) + " to " +
                       std::to_string(hi) + ")");
    return value;
}

std::int32_t Parse32(std::string_view word) {
    return static_cast<std::int32_t>(ParseNumber(word, INT32_MIN, INT32_MAX));
}

// The verb is words[0], hence the + 1: `key 37 38` with a count of 1 has three words against two,
// and the message quotes words[2], "38".
void ExpectArgs(const std::vector<std::string_view>& words, std::size_t count) {
    if (words.size() < count + 1) throw BadInput("missing argument to " + std::string(words[0]));
    if (words.size() > count + 1)
        throw BadInput("extra argument " + Quoted(words[count + 1]));
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    // A # starts a comment even inside a word, so `key 37#left` gives "key" and "37".
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", i);
        // Only blanks are left; going on would call substr with npos, which throws.
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        i = end;
    }
    return words;
}

// What `set` may write besides elements and timers, with their ranges.
struct VariableInfo {
    std::string_view name;
    std::int64_t lo, hi;
};
// Must stay in the order of command::Variable: ParseSet and Format turn an index into the enum and
// back by a cast.
constexpr std::array<VariableInfo, 5> kVariables{{
    {"Angle", INT64_MIN, INT64_MAX},
    {"Step", INT64_MIN, INT64_MAX},
    {"OriginX", INT32_MIN, INT32_MAX},
    {"OriginY", INT32_MIN, INT32_MAX},
    {"Direction", 0, 255},
}};
// Tied in the same way to the order of command::Field.
constexpr std::array<std::string_view, 5> kFields{"Left", "Top", "Width", "Height", "Visible"};

template <typename Id>
std::optional<Id> IdNamed(std::string_view name) {
    for (const Id id : AllOf<Id>())
        if (NameOf(id) == name) return id;
    return std::nullopt;
}

// The position found becomes the enum value, so "Step", at position 1, gives Variable::Step.
template <typename Index, typename Table, typename Name>
std::optional<Index> IndexNamed(const Table& table, Name nameOf, std::string_view name) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (nameOf(table[i]) == name) return static_cast<Index>(i);
    return std::nullopt;
}

// Tries the name as a variable, then as owner and field around the first dot. The value is read
// only once the name is known, so a wrong name is reported ahead of a wrong number.
Command ParseSet(std::string_view name, std::string_view value) {
    if (const auto v = IndexNamed<Variable>(kVariables, [](auto& i) { return i.name; }, name)) {
        const VariableInfo& info = kVariables[static_cast<std::size_t>(*v)];
        return SetVariable{*v, ParseNumber(value, info.lo, info.hi)};
    }
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view owner = name.substr(0, dot), field = name.substr(dot + 1);
        if (const auto timer = IdNamed<TimerId>(owner); timer && field == "Enabled")
            return SetTimer{*timer, ParseNumber(value, 0, 1) == 1};
        const auto element = IdNamed<ElementId>(owner);
        const auto f = IndexNamed<Field>(kFields, [](auto n) { return n; }, field);
        // An element not marked Played is refused as an unknown name; StateLine leaves those out
        // too, so a change to one would not show there.
        if (element && f && kElements[IndexOf(*element)].Played) {
            const bool visible = *f == Field::Visible;
            return SetElement{*element, *f,
                              static_cast<std::int32_t>(visible ? ParseNumber(value, 0, 1)
                                                                : Parse32(value))};
        }
    }
    throw BadInput("unknown name " + Quoted(name));
}

Command ParseWords(const std::vector<std::string_view>& words) {
    const std::string_view verb = words[0];
    if (verb == "seed") {
        ExpectArgs(words, 1);
        return Seed{static_cast<std::uint32_t>(ParseNumber(words[1], 0, 4294967295))};
    }
    if (verb == "random") {
        // The list may have any length from one up, so the fixed count of ExpectArgs does not fit
        // here.
        if (words.size() < 2) throw BadInput("missing argument to random");
        Random random;
        for (std::size_t i = 1; i < words.size(); ++i)
            random.values.push_back(static_cast<std::int32_t>(ParseNumber(words[i], 0, 3)));
        return random;
    }
    if (verb == "key") {
        ExpectArgs(words, 1);
        return command::Key{static_cast<std::uint16_t>(ParseNumber(words[1], 0, 65535))};
    }
    if (verb == "mousedown" || verb == "mousemove") {
        ExpectArgs(words, 2);
        const std::int32_t x = Parse32(words[1]), y = Parse32(words[2]);
        if (verb == "mousedown") return MouseDown{x, y};
        return MouseMove{x, y};
    }
    if (verb == "tick") {
        ExpectArgs(words, 1);
        if (const auto timer = IdNamed<TimerId>(words[1])) return Tick{*timer};
        throw BadInput("unknown timer " + Quoted(words[1]));
    }
    if (verb == "advance") {
        ExpectArgs(words, 1);
        return command::Advance{ParseNumber(words[1], 0, kMaxAdvance)};
    }
    if (verb == "hold") {
        ExpectArgs(words, 1);
        if (words[1] == "dismiss") return HoldDismiss{};
        return Hold{ParseNumber(words[1], 0, kMaxHold)};
    }
    // Parse takes expect lines whose verb ends at a blank or at the line's end. What arrives here
    // is a line like `expect#x`, cut at its # by SplitWords.
    if (verb == "expect") throw BadInput("missing argument to expect");
    if (verb == "dismiss") {
        ExpectArgs(words, 0);
        return Dismiss{};
    }
    if (verb == "at") {
        ExpectArgs(words, 1);
        return At{ParseNumber(words[1], 0, kMaxAt)};
    }
    if (verb == "set") {
        ExpectArgs(words, 2);
        return ParseSet(words[1], words[2]);
    }
    throw BadInput("unknown command " + Quoted(verb));
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fall into the control
        // character branch; unsigned, they are copied through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Ends with a comma, so the caller must put another member after it. The name is not escaped and
// must need no escaping.
void AppendElement(std::string& out, std::string_view name, const Element& e) {
    out += '"';
    out += name;
    out += "\":{\"Left\":" + std::to_string(e.Left) + ",\"Top\":" + std::to_string(e.Top) +
           ",\"Width\":" + std::to_string(e.Width) + ",\"Height\":" + std::to_string(e.Height) +
           ",\"Visible\":" + (e.Visible ? "true" : "false") + "},";
}

}  // namespace

std::optional<Command> Parse(std::string_view line) {
    if (line.find('\0') != std::string_view::npos) throw BadInput("NUL byte");
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // scripts saved on Windows
    // The rest of an expect line, after the space or tab that ends its
    // verb, is a state line, '#' and all.
    constexpr std::string_view kExpect = "expect";
    // The verb has to end here, so that `expected` is not taken for it.
    if (const std::size_t start = line.find_first_not_of(" \t");
        start != std::string_view::npos && line.substr(start).starts_with(kExpect) &&
        (line.size() == start + kExpect.size() || line[start + kExpect.size()] == ' ' ||
         line[start + kExpect.size()] == '\t')) {
        // Drops exactly one blank and keeps any others as part of the state. For a bare `expect`
        // the start would be 7 in a line of 6, where substr throws; the min makes it 6 and the
        // state empty, which is refused next.
        const std::string_view state = line.substr(std::min(line.size(), start + kExpect.size() + 1));
        if (state.empty()) throw BadInput("missing argument to expect");
        return Expect{std::string(state)};
    }
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return std::nullopt;
    return ParseWords(words);
}

std::string Format(const Command& command) {
    const auto pair = [](std::string_view verb, std::int64_t a, std::int64_t b) {
        return std::string(verb) + ' ' + std::to_string(a) + ' ' + std::to_string(b);
    };
    const auto one = [](std::string_view verb, auto value) {
        return std::string(verb) + ' ' + std::to_string(value);
    };
    // A local class cannot use the function's variables, so the two helpers are handed in as
    // members. std::visit needs an overload for every alternative: a command added to Command
    // without one here does not compile.
    struct Formatter {
        decltype(pair) Pair;
        decltype(one) One;
        std::string operator()(const Seed& c) const { return One("seed", c.value); }
        std::string operator()(const Random& c) const {
            std::string line = "random";
            for (const std::int32_t v : c.values) line += ' ' + std::to_string(v);
            return line;
        }
        std::string operator()(const command::Key& c) const { return One("key", c.code); }
        std::string operator()(const MouseDown& c) const { return Pair("mousedown", c.x, c.y); }
        std::string operator()(const MouseMove& c) const { return Pair("mousemove", c.x, c.y); }
        std::string operator()(const Tick& c) const {
            return "tick " + std::string(NameOf(c.timer));
        }
        std::string operator()(const command::Advance& c) const { return One("advance", c.ms); }
        std::string operator()(const Hold& c) const { return One("hold", c.ms); }
        std::string operator()(const SetVariable& c) const {
            return One("set " + std::string(kVariables[static_cast<std::size_t>(c.variable)].name),
                       c.value);
        }
        std::string operator()(const SetElement& c) const {
            return One("set " + std::string(NameOf(c.element)) + '.' +
                           std::string(kFields[static_cast<std::size_t>(c.field)]),
                       c.value);
        }
        // Written as 1 or 0, the only values ParseSet takes for Enabled.
        std::string operator()(const SetTimer& c) const {
            return One("set " + std::string(NameOf(c.timer)) + ".Enabled", int{c.enabled});
        }
        std::string operator()(const HoldDismiss&) const { return "hold dismiss"; }
        std::string operator()(const Dismiss&) const { return "dismiss"; }
        std::string operator()(const At& c) const { return One("at", c.ms); }
        std::string operator()(const Expect& c) const { return "expect " + c.line; }
    };
    return std::visit(Formatter{pair, one}, command);
}

// An error from CheckHeader skips Parse, so `command` stays empty. A good header is a # comment to
// Parse and also gives no command, which leaves `header` to tell it from a blank line. Exceptions
// other than BadInput pass through.
ParsedLine ParseLine(std::string_view line, bool first) {
    ParsedLine parsed;
    try {
        if (first) parsed.header = CheckHeader(line);
        parsed.command = Parse(line);
    } catch (const BadInput& bad) {
        parsed.error = bad.what();
    }
    return parsed;
}

std::optional<std::string> NotInRecording(const Command& command) {
    if (!std::holds_alternative<Advance>(command) && !std::holds_alternative<Hold>(command))
        return std::nullopt;
    return Format(command) + " belongs in a script for quendar-replay, not a recording";
}

// Expect lines hold this text byte for byte, so changing the order of members, their spelling or
// the spacing would make existing recordings disagree with the game.
std::string StateLine(std::int64_t t, const TForm1& f, const std::vector<std::string>& messages) {
    const Variables& v = f.vars;
    std::string line;
    line.reserve(512);
    line += "{\"t\":" + std::to_string(t) + ",";
    for (const ElementId id : AllOf<ElementId>())
        if (kElements[IndexOf(id)].Played)
            AppendElement(line, NameOf(id), f.ElementOf(id));
    // Empty for the first timer because the last element already ended with a comma. The variables
    // after the loop open with their own comma, so the JSON is valid only if at least one timer is
    // Switched.
    const char* separator = "";
    for (const TimerId id : AllOf<TimerId>())
        if (kTimers[IndexOf(id)].Switched) {
            line += std::string(separator) + '"' + std::string(NameOf(id)) + "\":" +
                    (f.TimerOf(id).Enabled() ? "true" : "false");
            separator = ",";
        }
    line += ",\"Angle\":" + std::to_string(v.Angle) + ",\"Step\":" + std::to_string(v.Step) +
            ",\"OriginX\":" + std::to_string(v.OriginX) + ",\"OriginY\":" +
            std::to_string(v.OriginY) + ",\"Direction\":" + std::to_string(v.Direction) +
            ",\"messages\":[";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) line += ',';
        AppendJsonString(line, messages[i]);
    }
    line += "]}";
    return line;
}

namespace {
// Shared by RecordingHeader and CheckHeader. The leading # makes the header a comment to Parse,
// and the format's digits follow the final space directly.
constexpr std::string_view kHeaderStart = "# Quendar recording, format ";
}  // namespace

std::string RecordingHeader(std::string_view programVersion) {
    return std::string(kHeaderStart) + std::to_string(kRecordingFormat) + ", quendar " +
           std::string(programVersion);
}

// A first line without the prefix is no error, just not a header. Text after the format number is
// not checked.
bool CheckHeader(std::string_view line) {
    if (!line.starts_with(kHeaderStart)) return false;
    line.remove_prefix(kHeaderStart.size());
    const std::size_t end = line.find_first_not_of("0123456789");
    const std::string_view digits = line.substr(0, end);
    // Nine digits at most keep stoi within int: 999999999 fits, while a longer number might
    // overflow and throw something other than BadInput.
    if (digits.empty() || digits.size() > 9) throw BadInput("unreadable recording format");
    if (const int format = std::stoi(std::string(digits)); format > kRecordingFormat)
        throw BadInput("recording format " + std::to_string(format) +
                       " is newer than this program reads (" + std::to_string(kRecordingFormat) +
                       ")");
    return true;
}

}  // namespace quendar
