// The page's recordings, as `quendar --record` and `--play` are the window's:
// every game played in the page is recorded from its start, its lines kept
// on the JavaScript side, where saving takes them whole; a recording opened
// in the page is read from the player's file a slice at a time, checked
// whole through the replay's engine, then shown instead of the game, in a
// session of its own. Memory stays a slice and the reader's buffer, whatever
// the file's size.
#include <emscripten.h>

#include <memory>
#include <string>
#include <utility>

#include "game_window.h"
#include "replay.h"

// Module.quendarRecording, what the page's controls use:
//   watching           whether the page shows a recording, which is not
//                      recorded again
//   lines              the recorded lines handed out so far
//   closing()          the lines that close them, with a check of the state now
EM_JS(void, js_install_recording, (), {
    Module.quendarRecording = {
        watching: false,
        lines: [],
        closing: () => UTF8ToString(Module._quendar_recording_close()),
    };
});

EM_JS(void, js_record_lines, (const char* text, int size), {
    Module.quendarRecording.lines.push(UTF8ToString(text, size));
});

EM_JS(void, js_recording_status, (const char* text), {
    document.getElementById('recording-status').textContent = UTF8ToString(text);
});

EM_JS(void, js_watching, (), {
    Module.quendarRecording.watching = true;
    Module.quendarRecording.lines = [];
});

// Up to `size` bytes of the file being opened from `offset`, into `into`;
// how many, or -1 when the browser cannot read it.
EM_ASYNC_JS(int, js_read_slice, (int file, double offset, char* into, int size), {
    const blob = Module.quendarFiles[file];
    try {
        const bytes = new Uint8Array(await blob.slice(offset, offset + size).arrayBuffer());
        HEAPU8.set(bytes, into);
        return bytes.length;
    } catch (e) {
        return -1;
    }
});

namespace quendar::web {

namespace {

class LinesSink final : public ByteSink {
public:
    bool Write(std::string_view bytes) override {
        js_record_lines(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    }
    bool Truncate(std::uint64_t) override { return false; }
    bool Close() override { return true; }
    std::string Error() const override { return {}; }
};

// The file the player gave, in slices as the reader asks for them.
class FileSource final : public ByteSource {
public:
    FileSource(int file, double size, std::string name, bool progress)
        : file_(file), size_(size), name_(std::move(name)), progress_(progress) {}

    std::ptrdiff_t Read(char* into, std::size_t size) override {
        const int got = js_read_slice(file_, at_, into, static_cast<int>(size));
        if (got < 0) return -1;
        at_ += got;
        if (progress_ && size_ > 0)
            js_recording_status(("Checking " + name_ + ": " +
                                 std::to_string(static_cast<int>(100 * at_ / size_)) + "%")
                                    .c_str());
        return got;
    }
    bool Rewind() override {
        at_ = 0;
        return true;
    }
    std::string Error() const override { return "the browser cannot read the file"; }

private:
    int file_;
    double size_;
    std::string name_;
    bool progress_;
    double at_ = 0;
};

}  // namespace

Recording RecordingOfThePage() {
    js_install_recording();
    Recording recording;
    recording.kind = Recording::Kind::Write;
    recording.out = std::make_unique<LinesSink>();
    recording.file = "the page's game";
    return recording;
}

void Page::OpenRecording(const Input& in) {
    FileSource checked(in.a, in.b, in.name, true);
    const replay::Outcome outcome = replay::Check(checked);
    if (outcome.status != Exit::Ok) {
        js_recording_status(("Cannot play " + says::AtLine(in.name, outcome.line, outcome.error))
                                .c_str());
        return;
    }
    // The game in the page ends as a closed window's does; its boxes close,
    // and the recording is shown in a session of its own.
    session_->Close();
    showing_ = Printable(in.name);
    js_watching();
    js_recording_status(
        ("Playing back " + showing_ + "; the game takes no keys or pointer meanwhile.").c_str());
    Recording recording;
    recording.kind = Recording::Kind::Show;
    recording.in = std::make_unique<FileSource>(in.a, in.b, in.name, false);
    recording.file = in.name;
    next_ = std::move(recording);
}

}  // namespace quendar::web
