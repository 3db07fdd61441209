// Quendar in the browser: the game's window drawn into a canvas.
//
// Browsers have no nested event loop, yet a message box must keep the timers
// ticking and return only when dismissed. So the whole game runs as one C++
// event loop, as on the desktop: each turn handles one queued input or one
// due timer, paints what changed, and then suspends (Asyncify) until the next
// timer falls due or an input arrives. The browser's event callbacks only
// queue the input and wake the loop; they never run a handler. ShowMessage
// opens a box in the page and runs the same loop nested until that box is
// dismissed, so EndGame's last steps run only after that, as on the desktop.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend.h"
#include "scene.h"
#include "recording.h"
#include "test_hooks.h"

// The glue that C++ cannot do without: the canvas's pixels and text, the
// message boxes in the page, and the promise the loop waits on.
EM_JS(void, js_setup, (), {
    Module.quendarCanvas = document.getElementById('game');
    // Not opaque: the canvas may be padded past the game (quendarFit), and
    // the padding shows the page.
    Module.quendarContext = Module.quendarCanvas.getContext('2d');
});

EM_JS(void, js_put_pixels, (const void* data, int x, int y, int w, int h), {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, data, w * h * 4);
    Module.quendarContext.putImageData(new ImageData(bytes, w, h), x, y);
});

// Fills a clip rectangle and draws one line of text clipped to it; colours
// are 0xRRGGBB.
EM_JS(void, js_fill_text,
      (int cx, int cy, int cw, int ch, int background, int colour, const char* text, int x, int y,
       int maxWidth, int pixelHeight), {
    const css = c => '#' + (0x1000000 | c).toString(16).slice(1);
    const g = Module.quendarContext;
    g.save();
    g.beginPath();
    g.rect(cx, cy, cw, ch);
    g.clip();
    g.fillStyle = css(background);
    g.fillRect(cx, cy, cw, ch);
    g.font = pixelHeight + 'px Tahoma, sans-serif';
    g.textBaseline = 'top';
    g.fillStyle = css(colour);
    g.fillText(UTF8ToString(text), x, y, maxWidth);
    g.restore();
});

EM_JS(void, js_open_box, (int depth, const char* caption, const char* text), {
    const box = document.createElement('div');
    box.className = 'box';
    box.id = 'quendar-box-' + depth;
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    box.style.zIndex = 10 + depth;
    const title = document.createElement('div');
    title.className = 'caption';
    title.id = box.id + '-caption';
    title.textContent = UTF8ToString(caption);
    const message = document.createElement('div');
    message.className = 'text';
    message.id = box.id + '-text';
    message.textContent = UTF8ToString(text);
    const ok = document.createElement('button');
    ok.id = 'quendar-ok-' + depth;
    ok.textContent = 'OK';
    ok.onclick = () => Module._quendar_box_ok(depth);
    box.setAttribute('aria-labelledby', title.id);
    box.setAttribute('aria-describedby', message.id);
    box.append(title, message, ok);
    document.getElementById('area').appendChild(box);
    ok.focus();
});

EM_JS(void, js_close_box, (int depth), {
    const box = document.getElementById('quendar-box-' + depth);
    if (box) box.remove();
    const below = document.getElementById('quendar-ok-' + (depth - 1));
    (below || Module.quendarCanvas).focus();
});

EM_JS(void, js_hide_pointer, (), {
    document.getElementById('area').classList.add('no-pointer');
});

// The tests' way in: Module.quendarTest.get(name) and .set(name, value),
// which says whether the name and value were taken.
EM_JS(void, js_install_test_hooks, (char* buffer, int size), {
    const call = (f, name, value) => {
        const bytes = new TextEncoder().encode(name).subarray(0, size - 1);
        HEAPU8.set(bytes, buffer);
        HEAPU8[buffer + bytes.length] = 0;
        return f(buffer, value);
    };
    Module.quendarTest = {
        get: name => call(Module._quendar_test_get, name, 0),
        set: (name, value) => !!call(Module._quendar_test_set, name, value),
    };
});

EM_JS(void, js_focus_game, (), { Module.quendarCanvas.focus(); });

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

// Sizes the area to the window (quendarFit, in the shell) and returns the
// device pixels per picture pixel to draw at.
EM_JS(int, js_fit, (), { return quendarFit(); });

// A change of density alone (a zoom, a move to another screen) fires no
// resize; a media query on the density it was fitted at sees it.
EM_JS(void, js_watch_density, (), {
    const watch = () => matchMedia('(resolution: ' + devicePixelRatio + 'dppx)')
        .addEventListener('change', () => { Module._quendar_refit(); watch(); }, {once: true});
    watch();
});

// While a box is open the focus stays in it: a press elsewhere does not take
// the focus, and focus moved elsewhere goes back to the top box's button.
EM_JS(void, js_keep_focus_in_boxes, (), {
    const top = () => {
        const boxes = document.querySelectorAll('#area .box');
        return boxes[boxes.length - 1];
    };
    document.addEventListener('mousedown', e => {
        const box = top();
        if (box && !box.contains(e.target)) e.preventDefault();
    }, true);
    document.addEventListener('focusin', e => {
        const box = top();
        if (box && !box.contains(e.target)) box.querySelector('button').focus();
    });
});

// Whether a control of the page other than the game area has the focus.
EM_JS(int, js_focus_elsewhere, (), {
    const e = document.activeElement;
    return !!e && e !== document.body && e !== document.documentElement && e.id !== 'game';
});

// An ending's text for screen readers, which may not read a box that opens.
EM_JS(void, js_announce, (const char* text), {
    const line = document.createElement('p');
    line.textContent = UTF8ToString(text);
    document.getElementById('announce').replaceChildren(line);
});

// The area's silver until now leaves the canvas's padding to the page.
EM_JS(void, js_first_frame, (), {
    Module.quendarCanvas.style.background = 'none';
    performance.mark('quendar-first-frame');
});

namespace quendar::web {

namespace {

constexpr int kWidth = kClientRect.w;
constexpr int kHeight = kClientRect.h;

constexpr int RgbOf(Rgb c) { return c.r << 16 | c.g << 8 | c.b; }

// The open row just above a resting ball: a pointer move there steers,
// whatever the ball and the paddle are doing below it.
std::int32_t SteeringRow(const TForm1& form) {
    return std::clamp(form.Board.Top - form.Ball.Height - 1, 0, form.ClientHeight - 1);
}

struct Input {
    // Steer: a finger's slide, a pointer move at x `a` in the steering row.
    enum Kind { Key, Press, Move, Steer, Dismiss, Rescale, Set } kind;
    int a = 0, b = 0;
    Command set{};
};

class Page final : private Toolkit {
public:
    Page();
    [[noreturn]] void Run();

    void Queue(Input input) {
        inputs_.push_back(std::move(input));
        js_wake();
    }
    int OpenBoxes() const { return game_.OpenBoxes(); }
    // Test hooks: the boxes open, the scale, or a value `set` can write.
    std::optional<int> Get(std::string_view name) const;
    // A hidden page stands still: its clock stops, and once shown the timers
    // go on with what was left of their periods, neither lost nor bunched.
    void SetHidden(bool hidden) {
        if (hidden == hiddenSince_.has_value()) return;
        if (hidden)
            hiddenSince_ = Clock();
        else
            hiddenFor_ += Clock() - *std::exchange(hiddenSince_, std::nullopt);
        js_wake();
    }

private:
    // Toolkit
    void ShowMessage(std::string_view text) override;
    void HideCursor() override { js_hide_pointer(); }
    std::uint32_t ClockSeed() override {
        // Milliseconds since 1970, kept to their low 32 bits.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_date_now()));
    }
    void TimerSwitched(TimerId timer, bool enabled) override {
        clock_.Switched(timer, enabled, Now());
    }

    static std::int64_t Clock() { return static_cast<std::int64_t>(emscripten_get_now()); }
    // The page's time: the clock, less the time it spent hidden.
    std::int64_t Now() const { return hiddenSince_.value_or(Clock()) - hiddenFor_; }
    void Turn();
    void Handle(const Input& in);
    void CloseTopBox() {
        js_close_box(game_.OpenBoxes());
        dismissed_ = true;
    }
    void Rescale();
    void PaintChanges();
    void Paint(const Scene& scene, Rect area);

    std::optional<std::int64_t> hiddenSince_;
    std::int64_t hiddenFor_ = 0;
    Game game_;
    Recording recording_;
    TimerClock clock_;
    std::deque<Input> inputs_;
    bool dismissed_ = false;  // the box on top was dismissed
    Pictures pictures_;
    Scene painted_;
    bool fullPaint_ = true;
    std::vector<std::uint32_t> client_, device_;
    int scale_ = 1;
};

Page::Page()
    : game_(*this), clock_(game_.Form(), Now(), TimerClock::Late::Skip),
      client_(static_cast<std::size_t>(kWidth) * kHeight) {
    js_setup();
    emscripten_set_window_title(std::string(kWindowLayout.Caption).c_str());
    Rescale();
}

void Page::Run() {
    recording_.Begin(game_, [this] { return Now(); });
    game_.Create();
    js_focus_game();
    PaintChanges();
    js_first_frame();
    for (;;) Turn();
}

// One input, else one due timer; with nothing to do, paint and wait.
void Page::Turn() {
    if (!inputs_.empty()) {
        const Input in = std::move(inputs_.front());
        inputs_.pop_front();
        Handle(in);
        return;
    }
    if (hiddenSince_) {
        js_wait(1e9);  // until shown, or an input
        return;
    }
    const std::int64_t now = Now();
    // A recording being shown brings every tick and input itself.
    if (recording_.Watching()) {
        const std::optional<std::int64_t> due = recording_.DueAt();
        if (due && *due <= now) return recording_.PlayNext([this] { CloseTopBox(); });
        PaintChanges();
        js_wait(due ? static_cast<double>(*due - now) : 1e9);
        return;
    }
    const std::optional<TimerId> next = clock_.Next();
    if (next && clock_.DueAt(*next) <= now) {
        clock_.Fired(*next, now);
        game_.Tick(*next);
        return;
    }
    PaintChanges();
    js_wait(next ? static_cast<double>(clock_.DueAt(*next) - now) : 1e9);
}

void Page::Handle(const Input& in) {
    if (recording_.Watching() && in.kind != Input::Rescale) return;  // the recording is the player
    switch (in.kind) {
        case Input::Key: game_.KeyDown(KeyOf(static_cast<unsigned>(in.a))); break;
        case Input::Press: game_.PointerDown(in.a, in.b); break;
        case Input::Move: game_.PointerMove(in.a, in.b); break;
        case Input::Steer: game_.PointerMove(in.a, SteeringRow(game_.Form())); break;
        case Input::Set:
            game_.Apply(in.set);
            recording_.Wrote(in.set);
            break;
        case Input::Rescale: Rescale(); break;
        case Input::Dismiss:
            // Only the box on top takes it; 0 means whichever that is.
            if (const int top = game_.OpenBoxes(); top > 0 && (in.a == 0 || in.a == top))
                CloseTopBox();
            break;
    }
}

void Page::ShowMessage(std::string_view text) {
    // The scene as it froze, painted before the box opens.
    PaintChanges();
    js_open_box(game_.OpenBoxes(), std::string(kWindowLayout.ApplicationTitle).c_str(),
                std::string(text).c_str());
    js_announce(std::string(text).c_str());
    // A box opened over this one is dismissed before this one can be.
    while (!dismissed_) Turn();
    dismissed_ = false;
}

// A whole number of device pixels per picture pixel, so that every picture
// pixel is a square block. The shell fits the area and sizes the canvas,
// which a new size clears.
void Page::Rescale() {
    scale_ = std::max(1, js_fit());
    device_.assign(static_cast<std::size_t>(kWidth * scale_) * kHeight * scale_, 0);
    fullPaint_ = true;
}

// Repaints, for every layer that moved, changed or came or went since the
// last paint, where it was and where it is.
void Page::PaintChanges() {
    const Scene scene = SceneOf(game_.Form());
    if (fullPaint_) {
        Paint(scene, kClientRect);
    } else {
        for (const Change& change : ChangesBetween(painted_, scene))
            Paint(scene, change.was.Unite(change.is));
    }
    painted_ = scene;
    fullPaint_ = false;
}

// Puts `area` of the scene on the canvas, each pixel a block of scale_, then
// the labels' text over it at the full density of the screen.
void Page::Paint(const Scene& scene, Rect area) {
    const Rect r = area.Intersect(kClientRect);
    if (r.Empty()) return;
    Compose(scene, pictures_, r, client_.data());
    const int s = scale_, w = r.w * s;
    std::uint32_t* out = device_.data();
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* in = &client_[static_cast<std::size_t>(y) * kWidth + r.x];
        for (int x = 0; x < r.w; ++x) std::fill_n(out + x * s, s, in[x]);
        for (int k = 1; k < s; ++k) std::copy_n(out, w, out + k * w);
        out += s * w;
    }
    js_put_pixels(device_.data(), r.x * s, r.y * s, w, r.h * s);

    for (const Layer& layer : scene) {
        if (layer.kind != LayerKind::Text) continue;
        const Rect clip = layer.clip.Intersect(r);
        if (clip.Empty()) continue;
        js_fill_text(clip.x * s, clip.y * s, clip.w * s, clip.h * s, RgbOf(layer.color),
                     RgbOf(layer.textColor), std::string(layer.text).c_str(), layer.textBox.x * s,
                     layer.textBox.y * s, layer.textBox.w * s, kWindowLayout.FontPixelHeight * s);
    }
}

std::optional<int> Page::Get(std::string_view name) const {
    if (name == "boxes") return game_.OpenBoxes();
    if (name == "scale") return scale_;
    return ValueOf(game_, name);
}

Page* page = nullptr;  // the one page, for the browser's callbacks

// Game-area coordinates of a pointer event on the canvas.
int AreaCoordinate(long css, double cssPerPixel) {
    return static_cast<int>(std::floor(static_cast<double>(css) / cssPerPixel));
}

// As the shell fitted the area.
EM_JS(double, CssPerPixel, (), {
    return parseFloat(document.getElementById('area').style.getPropertyValue('--k')) || 1;
});

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const bool box = page->OpenBoxes() > 0;
    // Return or Escape dismisses the box on top; Space is left to its
    // focused OK button, and Tab keeps the focus on that one button.
    if (box && (e->keyCode == 13 || e->keyCode == 27)) {
        page->Queue({.kind = Input::Dismiss});
        return EM_TRUE;
    }
    // Another control of the page keeps its keys.
    if (!box && js_focus_elsewhere()) return EM_FALSE;
    // Held keys repeat, as on the desktop.
    page->Queue({.kind = Input::Key, .a = static_cast<int>(e->keyCode)});
    if (box) return e->keyCode == 9;
    // Only the keys the game reads lose their use in the browser (scrolling,
    // Alt+Left's going back); Tab and the rest do what the browser does.
    return KeyOf(static_cast<unsigned>(e->keyCode)) != quendar::Key::Other && !e->altKey &&
           !e->ctrlKey && !e->metaKey;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    const double cssPerPixel = CssPerPixel();
    page->Queue({.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Input::Press : Input::Move,
                 .a = AreaCoordinate(e->targetX, cssPerPixel),
                 .b = AreaCoordinate(e->targetY, cssPerPixel)});
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    page->Queue({.kind = Input::Rescale});
    return EM_FALSE;
}

// Touch. A finger has no hover: it steers from on the area, over the paddle
// as often as not, where a press would be lost to the paddle. So a slide
// steers as a pointer move in the open row above the paddle, at the finger's
// x; and a tap that is not a slide launches the keyboard's way, with Enter,
// which the rules take wherever the finger is.
struct Touch {
    long id = -1;  // none
    long x = 0, y = 0;  // where it went down, in CSS pixels
    bool slide = false;
};
std::array<Touch, 10> touches;
constexpr double kSlide = 10;  // CSS pixels a tap may wander

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    const double cssPerPixel = CssPerPixel();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        auto touch = std::find_if(touches.begin(), touches.end(),
                                  [&](const Touch& k) { return k.id == t.identifier; });
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (touch == touches.end())
                touch = std::find_if(touches.begin(), touches.end(),
                                     [](const Touch& k) { return k.id == -1; });
            if (touch != touches.end()) *touch = {t.identifier, t.targetX, t.targetY, false};
            continue;
        }
        if (touch == touches.end()) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            touch->slide = touch->slide || std::hypot(static_cast<double>(t.targetX - touch->x),
                                                      static_cast<double>(t.targetY - touch->y)) >= kSlide;
            // Past the area's sides the paddle stays at the side it reached.
            if (touch->slide)
                page->Queue({.kind = Input::Steer,
                             .a = std::clamp(AreaCoordinate(t.targetX, cssPerPixel), 0, kWidth - 1)});
        } else {
            if (type == EMSCRIPTEN_EVENT_TOUCHEND && !touch->slide) page->Queue({.kind = Input::Key, .a = 13});
            touch->id = -1;
        }
    }
    // Handled here, the touch gives no focus of its own.
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART && page->OpenBoxes() == 0) js_focus_game();
    // No scrolling, zooming or mouse events after it.
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    page->SetHidden(e->hidden);
    return EM_FALSE;
}

}  // namespace

}  // namespace quendar::web

using namespace quendar::web;

extern "C" {

// The window's density changed.
EMSCRIPTEN_KEEPALIVE void quendar_refit() { page->Queue({.kind = Input::Rescale}); }

// A click on the OK button of box `depth`; only the box on top takes it.
EMSCRIPTEN_KEEPALIVE void quendar_box_ok(int depth) {
    page->Queue({.kind = Input::Dismiss, .a = depth});
}

// Test hooks. A write is queued like any input, so it runs between handlers.
EMSCRIPTEN_KEEPALIVE int quendar_test_set(const char* name, int value) {
    std::optional<quendar::Command> set = SetCommand(name, value);
    if (!set) return 0;
    page->Queue({.kind = Input::Set, .set = std::move(*set)});
    return 1;
}
EMSCRIPTEN_KEEPALIVE int quendar_test_get(const char* name) {
    return page->Get(name).value_or(INT_MIN);
}

}  // extern "C"

int main() {
    static char testName[64];
    js_install_test_hooks(testName, sizeof testName);
    static Page thePage;
    page = &thePage;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKeyDown);
    emscripten_set_mousedown_callback("#game", nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback("#game", nullptr, EM_FALSE, OnMouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    js_watch_density();
    js_keep_focus_in_boxes();
    emscripten_set_touchstart_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    thePage.Run();
}
