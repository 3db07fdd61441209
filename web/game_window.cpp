#include "game_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

#include "layout.h"
#include "test_hooks.h"

EM_JS(void, js_wake, (), {
    if (Module.quendarWake) Module.quendarWake();
});

// Suspends the loop until `ms` have passed or js_wake() is called.
EM_ASYNC_JS(void, js_wait, (double ms), {
    await new Promise(resolve => {
        const timer = setTimeout(done, ms);
        function done() {
            clearTimeout(timer);
            Module.quendarWake = null;
            resolve();
        }
        Module.quendarWake = done;
    });
});

EM_JS(void, js_hide_pointer, (), {
    document.getElementById('area').classList.add('no-pointer');
});

EM_JS(void, js_focus_game, (), { document.getElementById('game').focus(); });

// What the page says of recordings, below the area.
EM_JS(void, js_status, (const char* text), {
    document.getElementById('recording-status').textContent = UTF8ToString(text);
});

// The area's silver until now leaves the canvas's padding to the page.
EM_JS(void, js_first_frame, (), {
    document.getElementById('game').style.background = 'none';
    performance.mark('quendar-first-frame');
});

namespace quendar::web {

namespace {

// The open row just above a resting ball: a pointer move there steers,
// whatever the ball and the paddle are doing below it.
std::int32_t SteeringRow(const TForm1& form) {
    return std::clamp(form.Board.Top - form.Ball.Height - 1, 0, form.ClientHeight - 1);
}

}  // namespace

Page* page = nullptr;

std::int64_t Page::Clock() { return static_cast<std::int64_t>(emscripten_get_now()); }

Page::Page() : client_(static_cast<std::size_t>(kClientRect.w) * kClientRect.h) {
    Rescale();
}

void Page::Queue(Input input) {
    inputs_.push_back(std::move(input));
    js_wake();
}

void Page::SetHidden(bool hidden) {
    if (hidden == hiddenSince_.has_value()) return;
    if (hidden)
        hiddenSince_ = Clock();
    else
        hiddenFor_ += Clock() - *std::exchange(hiddenSince_, std::nullopt);
    js_wake();
}

// A session of its own for each game or recording shown: the page is a
// fresh game window for it, as a fresh `quendar --play` is.
void Page::Begin(Recording recording) {
    session_.reset();
    session_ = std::make_unique<Session>(static_cast<Platform&>(*this));
    fullPaint_ = true;
    session_->Start(std::move(recording));
    emscripten_set_window_title(session_->Title().c_str());
}

void Page::Run() {
    Begin(RecordingOfThePage());
    js_focus_game();
    PaintChanges();
    js_first_frame();
    for (;;) {
        if (next_ && depth_ == 0) {
            Begin(std::move(*next_));
            next_.reset();
            PaintChanges();
        }
        Turn();
    }
}

// One input, else what is due; with nothing to do, paint and wait.
void Page::Turn() {
    if (!inputs_.empty()) {
        Input in = std::move(inputs_.front());
        inputs_.pop_front();
        Handle(in);
        return;
    }
    if (next_) return;  // the boxes of the game being left close first
    if (hiddenSince_) {
        js_wait(1e9);  // until shown, or an input
        return;
    }
    const std::optional<std::int64_t> due = session_->NextDue();
    const std::int64_t now = Now();
    if (due && *due <= now) {
        session_->RunDue();
        return;
    }
    PaintChanges();
    js_wait(due ? static_cast<double>(*due - now) : 1e9);
}

void Page::Handle(Input& in) {
    switch (in.kind) {
        case Input::Key: session_->KeyDown(static_cast<Key>(in.a)); break;
        case Input::Press: session_->PointerDown(in.a, in.b); break;
        case Input::Move: session_->PointerMove(in.a, in.b); break;
        case Input::Steer: session_->PointerMove(in.a, SteeringRow(session_->game().Form())); break;
        case Input::Set:
            if (!session_->Playing()) session_->Apply(in.set);
            break;
        case Input::Rescale: Rescale(); break;
        case Input::Open: OpenRecording(in); break;
        case Input::Dismiss:
            // Only the box on top takes it, 0 meaning whichever that is; a
            // recording shown closes its own.
            if (const int top = OpenBoxes();
                !session_->Playing() && top > 0 && (in.a == 0 || in.a == top))
                CloseNewestBox();
            break;
    }
}

std::optional<int> Page::Get(std::string_view name) const {
    if (name == "boxes") return OpenBoxes();
    if (name == "scale") return scale_;
    return ValueOf(session_->game(), name);
}

void Page::HideCursor() { js_hide_pointer(); }

std::uint32_t Page::ClockSeed() {
    // Milliseconds since 1970, kept to their low 32 bits.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_date_now()));
}

void Page::SetTitle(std::string_view title) {
    emscripten_set_window_title(std::string(title).c_str());
    if (title == EndedTitle())
        js_status((showing_ + ": the recording has ended. Reload the page to play.").c_str());
}

void Page::Tell(std::string_view message) {
    js_status(("Stopped: " + std::string(message)).c_str());
}

}  // namespace quendar::web
