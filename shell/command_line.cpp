#include "command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "about.h"
#include "record.h"

namespace quendar {

namespace {

constexpr std::string_view kHelp = quendar::kGameHelp;

constexpr std::string_view kVersion =
    "quendar " QUENDAR_VERSION "\n"
    "Copyright (c) 2026 the Quendar developers\n"
    "Released under the MIT licence.\n";

// Far more than hours of play; a larger file is not a recording.
constexpr std::streamsize kMaxRecordingBytes = 256 << 20;

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The argument as one printable line, however odd it is.
std::string Quoted(std::string_view argument) {
    std::string out = "'";
    for (const char c : argument) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out + "'";
}

int Refuse(const std::string& text, int status = 2) {
    Print(stderr, "quendar: " + text + '\n');
    return status;
}

std::variant<int, Options> Record(const char* path) {
    // Never over an existing file: a recording is someone's game.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
        return Refuse(Quoted(path) + " exists already; give --record a new file's name");
    if (fd < 0) return Refuse("cannot create the recording " + Quoted(path) + ": " + std::strerror(errno));
    Options options;
    options.recordTo = fdopen(fd, "w");
    options.file = path;
    return options;
}

std::variant<int, Options> Play(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    if (!in || static_cast<std::streamsize>(text.size()) > kMaxRecordingBytes)
        return Refuse("cannot read the recording " + Quoted(path) +
                      (in ? ": larger than any recording" : ": " + std::string(std::strerror(errno))));
    // Every line read now, so that a damaged file is named before the window
    // opens; only a failed check waits for its turn.
    Playback check(text);
    try {
        while (check.Next()) {
        }
    } catch (const BadInput& e) {
        return Refuse(Quoted(path) + " line " + std::to_string(check.Line()) + ": " + e.what(),
                      kBadInputStatus);
    }
    Options options;
    options.recording = std::move(text);
    options.play = true;
    options.file = path;
    return options;
}

}  // namespace

std::variant<int, Options> HandleCommandLine(int argc, char** argv) {
    if (argc <= 1) return Options{};
    const std::string_view first = argv[1];
    if (argc == 2 && first == "--help") {
        Print(stdout, kHelp);
        return 0;
    }
    if (argc == 2 && first == "--version") {
        Print(stdout, kVersion);
        return 0;
    }
    if (argc == 3 && first == "--record") return Record(argv[2]);
    if (argc == 3 && first == "--play") return Play(argv[2]);
    const bool takesFile = first == "--record" || first == "--play";
    if (takesFile && argc == 2) return Refuse(std::string(first) + " needs a FILE (see quendar --help)");
    // The first argument past what the first one takes.
    int extra = 1;
    if (first == "--help" || first == "--version") extra = 2;
    if (takesFile) extra = 3;
    return Refuse("unexpected argument " + Quoted(argv[extra]) + " (see quendar --help)");
}

}  // namespace quendar
