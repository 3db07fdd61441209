/*
 * Parses the whole script up front, so a bad line throws before any command can be handed out.
 */
#include "test_script.h"

#include <memory>
#include <stdexcept>

#include "files.h"
#include "lines.h"

namespace quendar::win {

TestScript::TestScript(const std::string& path) {
    std::string error;
    const std::unique_ptr<ByteSource> file = OpenToRead(path, error);
    if (!file) throw std::runtime_error("QUENDAR_TEST_SCRIPT: cannot read it: " + error);
    LineReader reader(*file);
    while (std::optional<Command> command = reader.Next())
        lines_.push_back({std::move(*command), reader.Line()});
    // The loop ends alike at the script's end and at a bad line; Error() tells which.
    if (!reader.Error().empty()) throw std::runtime_error(Where(reader.Line()) + reader.Error());
}

}  // namespace quendar::win
