// The one reader of script and recording lines, for the replay tool, a
// recording being shown, the check of a recording before it is shown, and
// the tests' scripts. It streams: memory is one buffer and one line,
// whatever the input's size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "script.h"

namespace quendar {

class LineReader {
public:
    explicit LineReader(ByteSource& in);

    // The next line that holds a command; nothing at the end of the input,
    // or at a line that cannot be used, which Error() then says why of
    // (Line() is its number). A byte-order mark before the first line is
    // skipped.
    std::optional<Command> Next();
    // The number of the line read last, from 1.
    long Line() const { return line_; }
    const std::string& Error() const { return error_; }
    // Whether the input begins with a recording's header. A recording is
    // written a whole line at a time, so its last line cut short is damage,
    // not a shorter command.
    bool Recording() const { return recording_; }
    // Whether any byte was read at all.
    bool Empty() const { return empty_; }

private:
    // One line without its newline; false at the end of the input.
    bool ReadLine(std::string& line, bool& ended);
    bool Fill();
    std::optional<Command> Fail(std::string why);

    ByteSource& in_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, end_ = 0;
    bool atEnd_ = false;
    bool empty_ = true;
    long line_ = 0;
    bool recording_ = false;
    std::string error_;
};

}  // namespace quendar
