// QUENDAR_TEST_SCRIPT, for tests only: a script whose lines are carried out
// once the window exists, to set up a scene without playing up to it. Each
// line is one the game itself takes (set, seed, random, key, mousedown,
// mousemove, tick), or `advance N`, which waits N ms of the live clock before
// the lines after it. Read whole at start, through the one reader of lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script.h"

namespace quendar::win {

class TestScript {
public:
    // Throws std::runtime_error, naming the line, for a file it cannot use.
    explicit TestScript(const std::string& path);

    struct Line {
        Command command;
        long number;
    };
    const Line* Next() { return next_ < lines_.size() ? &lines_[next_++] : nullptr; }
    static std::string Where(long line) {
        return "QUENDAR_TEST_SCRIPT line " + std::to_string(line) + ": ";
    }

private:
    std::vector<Line> lines_;
    std::size_t next_ = 0;
};

}  // namespace quendar::win
