// The page's recordings. The lines of the game being recorded are kept on the
// JavaScript side, where saving takes them whole; a recording to be shown
// goes through the tab's session storage and a reload, so that it plays in a
// fresh page, as `quendar --play` is a fresh process.
#include "recording.h"

#include <emscripten.h>

#include <string_view>
#include <utility>

#include "layout.h"

// Module.quendarRecording: what the page's controls call.
//   watching           whether the page shows a recording, which is not
//                      recorded again
//   lines              the recorded lines handed out so far
//   closing()          the lines that close them, with a check of the state now
//   open(name, text)   shows the recording in a fresh page, or says why not
EM_JS(void, js_install_recording, (int watching), {
    const toWasm = text => {
        const bytes = new TextEncoder().encode(text);
        const at = Module._quendar_recording_buffer(bytes.length);
        HEAPU8.set(bytes, at);
    };
    Module.quendarRecording = {
        watching: !!watching,
        lines: [],
        closing: () => UTF8ToString(Module._quendar_recording_closing()),
        open: (name, text) => {
            toWasm(text);
            const damage = UTF8ToString(Module._quendar_recording_damage());
            if (damage) return name + ' ' + damage;
            try {
                sessionStorage.setItem('quendar.watch', text);
                sessionStorage.setItem('quendar.watchName', name);
            } catch (e) {
                return name + ' is too large to play in the page';
            }
            location.reload();
            return "";
        },
    };
});

EM_JS(void, js_record_lines, (const char* text, int size), {
    Module.quendarRecording.lines.push(UTF8ToString(text, size));
});

// The recording this page was opened to show, handed over once: its size in
// bytes (-1 for none), then its bytes.
EM_JS(int, js_watched_size, (), {
    let text = null;
    Module.quendarWatched = {name: 'the recording'};
    try {
        text = sessionStorage.getItem('quendar.watch');
        Module.quendarWatched.name = sessionStorage.getItem('quendar.watchName') || 'the recording';
        sessionStorage.removeItem('quendar.watch');
        sessionStorage.removeItem('quendar.watchName');
    } catch (e) {
        // No storage for this page: nothing to show.
    }
    if (text === null) return -1;
    Module.quendarWatched.bytes = new TextEncoder().encode(text);
    return Module.quendarWatched.bytes.length;
});

EM_JS(void, js_watched_copy, (char* to), {
    HEAPU8.set(Module.quendarWatched.bytes, to);
    delete Module.quendarWatched.bytes;
});

// 0: playing, 1: ended, 2: stopped at `line` for `why`.
EM_JS(void, js_playback_status, (int state, int line, const char* text), {
    const name = Module.quendarWatched.name;
    const why = UTF8ToString(text);
    const say = ['Playing back ' + name + '; the game takes no keys or pointer meanwhile.',
                 name + ': the recording has ended. Reload the page to play.',
                 name + ' stopped at line ' + line + ': ' + why.split('\n')[0]][state];
    document.getElementById('recording-status').textContent = say;
    if (state === 2) console.error('quendar: ' + name + ' line ' + line + ': ' + why);
});

namespace quendar::web {

namespace {

Recording* recording = nullptr;  // the page's one recording, for its controls
std::string buffer;              // a recording handed over to be checked

void SetTitle(std::string_view end) {
    emscripten_set_window_title((std::string(kWindowLayout.Caption) + std::string(end)).c_str());
}

}  // namespace

void Recording::Begin(Game& game, Clock clock) {
    recording = this;
    clock_ = std::move(clock);
    start_ = clock_();
    const int size = js_watched_size();
    js_install_recording(size >= 0);
    if (size >= 0) {
        std::string text(static_cast<std::size_t>(size), '\0');
        js_watched_copy(text.data());
        player_.emplace(game, std::move(text));
        js_playback_status(0, 0, "");
        if (!player_->NextAt()) Ended();
        return;
    }
    recorder_.emplace(
        game, [this] { return clock_() - start_; },
        [this](std::string_view text) {
            if (closing_)
                *closing_ += text;
            else
                js_record_lines(text.data(), static_cast<int>(text.size()));
            return true;
        },
        QUENDAR_VERSION);
    game.SetObserver(&*recorder_);
}

std::optional<std::int64_t> Recording::DueAt() const {
    if (!player_ || over_) return std::nullopt;
    const std::optional<std::int64_t> at = player_->NextAt();
    if (!at) return std::nullopt;
    return start_ + *at;
}

void Recording::Ended() {
    if (over_) return;
    over_ = true;
    SetTitle(" - the recording has ended");
    js_playback_status(1, 0, "");
}

void Recording::Stop(const std::string& why) {
    over_ = true;
    SetTitle(" - the recording stopped at line " + std::to_string(player_->Line()));
    js_playback_status(2, static_cast<int>(player_->Line()), why.c_str());
}

void Recording::Wrote(const Command& set) {
    if (recorder_) recorder_->Took(set);
}

// A copy of the recorder writes the closing check, leaving the live one to
// go on; its lines come here meanwhile.
std::string Recording::Closing() {
    std::string lines;
    if (!recorder_) return lines;
    Recorder closing = *recorder_;
    closing_ = &lines;
    closing.Finish();
    closing_ = nullptr;
    return lines;
}

}  // namespace quendar::web

using quendar::web::recording;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* quendar_recording_closing() {
    static std::string lines;
    lines = recording ? recording->Closing() : std::string();
    return lines.c_str();
}

EMSCRIPTEN_KEEPALIVE char* quendar_recording_buffer(int bytes) {
    quendar::web::buffer.assign(static_cast<std::size_t>(bytes), '\0');
    return quendar::web::buffer.data();
}

// "" when the recording in the buffer reads to its end.
EMSCRIPTEN_KEEPALIVE const char* quendar_recording_damage() {
    static std::string why;
    why = quendar::web::Damage(std::exchange(quendar::web::buffer, {})).value_or("");
    return why.c_str();
}

}  // extern "C"
