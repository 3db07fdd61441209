/*
 * Turns a byte source into commands: Next takes a line from ReadLine and hands it to ParseLine,
 * and ReadLine calls Fill whenever the buffer is used up. Lines that hold no command are passed
 * over. An error is final: its text and the end flag are set together, and from then on Next
 * returns nothing.
 */
#include "lines.h"

#include <cstring>

namespace quendar {

namespace {
constexpr std::size_t kBufferBytes = 64 << 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

LineReader::LineReader(ByteSource& in) : in_(in), buffer_(kBufferBytes) {}

bool LineReader::Fill() {
    if (atEnd_) return false;
    const std::ptrdiff_t got = in_.Read(buffer_.data(), buffer_.size());
    if (got < 0) {
        error_ = "cannot read: " + in_.Error();
        atEnd_ = true;
        return false;
    }
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
    // A read of zero bytes is the end of the input; the flag keeps the source from being asked
    // again.
    atEnd_ = got == 0;
    if (got > 0) empty_ = false;
    return got > 0;
}

bool LineReader::ReadLine(std::string& line, bool& ended) {
    line.clear();
    ended = false;
    for (;;) {
        // Text left without a newline at the end still counts as a line, with `ended` false.
        if (at_ == end_ && !Fill()) return !line.empty();
        const char* start = buffer_.data() + at_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - at_));
        const std::size_t take = newline ? static_cast<std::size_t>(newline - start) : end_ - at_;
        // Past the bound the rest is never read: a line that long is no
        // command, and a file without newlines may be endless.
        if (line.size() + take > kMaxLineBytes) {
            error_ = "line longer than " + std::to_string(kMaxLineBytes) + " bytes";
            atEnd_ = true;
            at_ = end_;
            return true;
        }
        // A line may span several buffers: each part is appended and the loop refills until a
        // newline turns up.
        line.append(start, take);
        at_ += take;
        if (newline) {
            ++at_;
            ended = true;
            return true;
        }
    }
}

std::optional<Command> LineReader::Fail(std::string why) {
    error_ = std::move(why);
    atEnd_ = true;
    at_ = end_;
    return std::nullopt;
}

std::optional<Command> LineReader::Next() {
    if (!error_.empty()) return std::nullopt;
    std::string line;
    bool ended = false;
    for (;;) {
        const bool got = ReadLine(line, ended);
        if (!got && error_.empty()) return std::nullopt;
        ++line_;  // the line read, or the one that could not be
        if (!error_.empty()) return std::nullopt;
        if (line_ == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        ParsedLine parsed = ParseLine(line, line_ == 1);
        if (line_ == 1) recording_ = parsed.header;
        // Checked before the parse error, so a cut recording is reported as cut even when its
        // fragment does not parse.
        if (recording_ && !ended) return Fail("recording cut off in the middle of a line");
        if (!parsed.error.empty()) return Fail(std::move(parsed.error));
        if (parsed.command) return std::move(parsed.command);
    }
}

}  // namespace quendar
