/*
 * Drives a game form from a text script under a virtual clock and writes its state as JSON, one
 * line at the start and one after each command carried out. Run reads a line, cuts it into words
 * and hands them to Engine::Execute, which calls the form's handlers, changes its fields or moves
 * the clock. The form calls back into the Engine for random numbers, message boxes and timer
 * switches. Time moves in RunUntil alone, which fires timers in due order, so the same script
 * gives the same output. Bad input travels as a BadInput exception up to Run, which ends the
 * script there.
 */
#include "replay.h"

#include <charconv>
#include <istream>
#include <ostream>

namespace quendar::replay {

namespace {

// Takes an optional minus and decimal digits, both bounds included: "-0" and "007" pass, "+5", "-"
// and "12x" do not. The form is checked before the value, so a number too long for 64 bits is
// reported as out of range rather than as not a number.
std::int64_t ParseNumber(std::string_view word, std::int64_t lo, std::int64_t hi) {
    const bool digits = !word.empty() && word.find_first_not_of("0123456789", word[0] == '-') ==
                                             std::string_view::npos && word != "-";
    std::int64_t value = 0;
    if (!digits) throw BadInput("'" + std::string(word) + "' is not a whole decimal number");
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < lo || value > hi)
        throw BadInput(std::string(word) + " is out of range (" + std::to_string(lo) + " to " +
                       std::to_string(hi) + ")");
    return value;
}

// `count` leaves out the command word itself, and words[0] must exist; Run never passes on an
// empty list.
void ExpectArgs(const std::vector<std::string_view>& words, std::size_t count) {
    if (words.size() < count + 1) throw BadInput("missing argument to " + std::string(words[0]));
    if (words.size() > count + 1)
        throw BadInput("extra argument '" + std::string(words[count + 1]) + "'");
}

// Gives 1 to 5 for "Timer1" to "Timer5" and 0 for anything else, which callers take as "no such
// timer".
int TimerNumber(std::string_view name) {
    if (name.size() == 6 && name.starts_with("Timer") && name[5] >= '1' && name[5] <= '5')
        return name[5] - '0';
    return 0;
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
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

// Ends with a comma, so another member must follow it in the object.
void AppendElement(std::string& out, std::string_view name, const Element& e) {
    out += '"';
    out += name;
    out += "\":{\"Left\":" + std::to_string(e.Left) + ",\"Top\":" + std::to_string(e.Top) +
           ",\"Width\":" + std::to_string(e.Width) + ",\"Height\":" + std::to_string(e.Height) +
           ",\"Visible\":" + (e.Visible ? "true" : "false") + "},";
}

}  // namespace

// The due times are set before FormCreate runs, so that whatever it does to the timers or the
// clock starts from valid ones.
Engine::Engine() : form_(*this) {
    // The timers that are on at creation start counting now.
    for (int n = 1; n <= 5; ++n)
        if (form_.TimerByNumber(n).Enabled()) due_[n] = now_ + form_.TimerByNumber(n).Interval();
    form_.FormCreate();
}

// Switching on starts a full interval from now. Switching off leaves the old due time in place,
// which RunUntil ignores while the timer is off.
void Engine::TimerSwitched(int number, bool enabled) {
    if (enabled) due_[number] = now_ + form_.TimerByNumber(number).Interval();
}

void Engine::Randomize() {
    rng_.Seed(static_cast<std::uint64_t>(now_));  // the virtual clock is the clock
}

// Values queued by the `random` command are used first, oldest first, without regard to `range`
// and without advancing the generator.
std::int32_t Engine::Random(std::int32_t range) {
    if (forced_.empty()) return rng_.Next(range);
    const std::int32_t value = forced_.front();
    forced_.pop_front();
    return value;
}

// With no hold the box is recorded and dismissed at once. With one, a timer fired during the wait
// may show another box and come back in here, so the limit on open boxes also bounds the
// recursion.
void Engine::ShowMessage(std::string_view text) {
    if (hold_ > 0 && openBoxes_ == kMaxOpenBoxes)
        throw BadInput("more than " + std::to_string(kMaxOpenBoxes) + " message boxes open at once");
    messages_.emplace_back(text);
    if (hold_ == 0) return;
    // The box's own event loop keeps the other timers ticking until dismissed.
    ++openBoxes_;
    RunUntil(now_ + hold_);
    --openBoxes_;
}

// Fires each enabled timer due up to and including `end`, the earliest first and the lower number
// on a tie. The choice is made afresh after every firing, because a handler may switch timers or
// move the clock. An enabled timer needs a positive interval, or the loop would not end.
void Engine::RunUntil(std::int64_t end) {
    for (;;) {
        int next = 0;
        for (int n = 1; n <= 5; ++n)
            if (form_.TimerByNumber(n).Enabled() && due_[n] <= end &&
                (next == 0 || due_[n] < due_[next]))
                next = n;
        if (next == 0) break;
        now_ = due_[next];
        // Moved on before the handler runs: a held box in the handler re-enters RunUntil, which
        // would otherwise find this same firing still due. It also lets a due time set by the
        // handler stand.
        due_[next] += form_.TimerByNumber(next).Interval();
        form_.RunTimer(next);
    }
    // A held box may already have carried the clock past `end`. Advancing 100 ms from 0, a timer
    // at 50 that shows a box held for 200 leaves the clock at 250, and it must not go back.
    if (now_ < end) now_ = end;
}

void Engine::Advance(std::int64_t ms) { RunUntil(now_ + ms); }

// Writes straight into the form's fields, except that timers go through SetEnabled. The name is
// settled before the value is parsed, so an unknown name is reported even when the value is bad
// too.
void Engine::Set(std::string_view name, std::string_view value) {
    constexpr std::int64_t kMin32 = INT32_MIN, kMax32 = INT32_MAX;
    Variables& v = form_.vars;
    if (name == "Angle") {
        v.Angle = ParseNumber(value, INT64_MIN, INT64_MAX);
    } else if (name == "Step") {
        v.Step = ParseNumber(value, INT64_MIN, INT64_MAX);
    } else if (name == "OriginX") {
        v.OriginX = static_cast<std::int32_t>(ParseNumber(value, kMin32, kMax32));
    } else if (name == "OriginY") {
        v.OriginY = static_cast<std::int32_t>(ParseNumber(value, kMin32, kMax32));
    } else if (name == "Direction") {
        v.Direction = static_cast<std::uint8_t>(ParseNumber(value, 0, 255));
    } else if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        const std::string_view owner = name.substr(0, dot), field = name.substr(dot + 1);
        if (const int n = TimerNumber(owner); n != 0 && field == "Enabled") {
            form_.TimerByNumber(n).SetEnabled(ParseNumber(value, 0, 1) == 1);
            return;
        }
        // A name that matches nothing leaves a null pointer here or in `coordinate`, and both end
        // in the "unknown name" error below. "Timer1.Left" comes this way as well, since only
        // Enabled is taken for a timer.
        Element* e = owner == "Board"    ? &form_.Board
                     : owner == "Ball"   ? &form_.Ball
                     : owner == "Image1" ? &form_.Image1
                     : owner == "Image2" ? &form_.Image2
                     : owner == "Panel2" ? &form_.Panel2
                                         : nullptr;
        std::int32_t* coordinate = !e                  ? nullptr
                                   : field == "Left"   ? &e->Left
                                   : field == "Top"    ? &e->Top
                                   : field == "Width"  ? &e->Width
                                   : field == "Height" ? &e->Height
                                                       : nullptr;
        if (coordinate) {
            *coordinate = static_cast<std::int32_t>(ParseNumber(value, kMin32, kMax32));
        } else if (e && field == "Visible") {
            e->Visible = ParseNumber(value, 0, 1) == 1;
        } else {
            throw BadInput("unknown name '" + std::string(name) + "'");
        }
    } else {
        throw BadInput("unknown name '" + std::string(name) + "'");
    }
}

void Engine::Execute(const std::vector<std::string_view>& words) {
    const std::string_view command = words[0];
    if (command == "seed") {
        ExpectArgs(words, 1);
        rng_.Seed(static_cast<std::uint64_t>(ParseNumber(words[1], 0, 4294967295)));
    } else if (command == "random") {
        if (words.size() < 2) throw BadInput("missing argument to random");
        std::vector<std::int32_t> values;  // all checked before any is queued
        for (std::size_t i = 1; i < words.size(); ++i)
            values.push_back(static_cast<std::int32_t>(ParseNumber(words[i], 0, 3)));
        forced_.insert(forced_.end(), values.begin(), values.end());
    } else if (command == "key") {
        ExpectArgs(words, 1);
        form_.FormKeyDown(static_cast<std::uint16_t>(ParseNumber(words[1], 0, 65535)), 0);
    } else if (command == "mousedown" || command == "mousemove") {
        ExpectArgs(words, 2);
        const auto x = static_cast<std::int32_t>(ParseNumber(words[1], INT32_MIN, INT32_MAX));
        const auto y = static_cast<std::int32_t>(ParseNumber(words[2], INT32_MIN, INT32_MAX));
        // A point that does not reach the form is not an error: no handler runs, but Run still
        // prints a state line.
        if (!ReachesForm(form_, x, y)) return;
        if (command == "mousedown")
            form_.FormMouseDown(MouseButton::Left, 0, x, y);
        else
            form_.FormMouseMove(0, x, y);
    } else if (command == "tick") {
        ExpectArgs(words, 1);
        const int n = TimerNumber(words[1]);
        if (n == 0) throw BadInput("unknown timer '" + std::string(words[1]) + "'");
        // Runs the timer directly, without consulting its due time or changing it, so the next
        // scheduled firing stays where it was.
        form_.RunTimer(n);
    } else if (command == "advance") {
        ExpectArgs(words, 1);
        Advance(ParseNumber(words[1], 0, kMaxAdvance));
    } else if (command == "hold") {
        ExpectArgs(words, 1);
        hold_ = ParseNumber(words[1], 0, kMaxHold);
    } else if (command == "set") {
        ExpectArgs(words, 2);
        Set(words[1], words[2]);
    } else {
        throw BadInput("unknown command '" + std::string(command) + "'");
    }
}

// Empties the message list, so each message appears in one state line: the first after it was
// shown. Calling this twice for one command would lose messages from the second line.
std::string Engine::TakeStateLine() {
    const TForm1& f = form_;
    const Variables& v = f.vars;
    std::string line;
    line.reserve(512);
    line += "{\"t\":" + std::to_string(now_) + ",";
    AppendElement(line, "Board", f.Board);
    AppendElement(line, "Ball", f.Ball);
    AppendElement(line, "Image1", f.Image1);
    AppendElement(line, "Image2", f.Image2);
    AppendElement(line, "Panel2", f.Panel2);
    line += std::string("\"Timer1\":") + (f.Timer1.Enabled() ? "true" : "false");
    line += std::string(",\"Timer4\":") + (f.Timer4.Enabled() ? "true" : "false");
    line += ",\"Angle\":" + std::to_string(v.Angle) + ",\"Step\":" + std::to_string(v.Step) +
            ",\"OriginX\":" + std::to_string(v.OriginX) + ",\"OriginY\":" +
            std::to_string(v.OriginY) + ",\"Direction\":" + std::to_string(v.Direction) +
            ",\"messages\":[";
    for (std::size_t i = 0; i < messages_.size(); ++i) {
        if (i) line += ',';
        AppendJsonString(line, messages_[i]);
    }
    line += "]}";
    messages_.clear();
    return line;
}

namespace {

// Reads one line of at most kMaxLineBytes (the newline not counted). Returns
// false at the end of input.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) return !line.empty() || tooLong;
        if (c == '\n') return true;
        // Tested after the newline, so a line of exactly kMaxLineBytes is accepted. A carriage
        // return counts towards the limit, as Run strips it later.
        if (line.size() == kMaxLineBytes) {
            tooLong = true;  // stop here; the rest of the input is never read
            return true;
        }
        line += static_cast<char>(c);
    }
}

// The words are views into the caller's line, which must stay unchanged while they are used. A '#'
// cuts the line even inside a word: "tick Timer1#x" gives "tick" and "Timer1".
std::vector<std::string_view> SplitWords(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", i);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        i = end;
    }
    return words;
}

}  // namespace

int Run(std::istream& in, std::ostream& out, std::ostream& err) {
    Engine engine;
    // The state before any command, with whatever messages FormCreate showed.
    out << engine.TakeStateLine() << '\n';
    std::string line;
    bool tooLong = false;
    for (long number = 1; ReadLine(in, line, tooLong); ++number) {
        try {
            if (tooLong) throw BadInput("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
            if (line.find('\0') != std::string::npos) throw BadInput("NUL byte");
            if (!line.empty() && line.back() == '\r') line.pop_back();  // scripts saved on Windows
            const std::vector<std::string_view> words = SplitWords(line);
            // Blank and comment lines print no state, yet still count in the line number given
            // with an error.
            if (words.empty()) continue;
            engine.Execute(words);
        } catch (const BadInput& e) {
            // The states printed so far go out ahead of the error. The failing command gets no
            // state line, and the rest of the script is not run.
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
