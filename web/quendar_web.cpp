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
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend.h"
#include "scene.h"
#include "test_hooks.h"

// The glue that C++ cannot do without: the canvas's pixels and text, the
// message boxes in the page, and the promise the loop waits on.
EM_JS(void, js_setup, (), {
    Module.quendarCanvas = document.getElementById('game');
    Module.quendarContext = Module.quendarCanvas.getContext('2d', {alpha: false});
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

namespace quendar::web {

namespace {

constexpr int kWidth = kClientRect.w;
constexpr int kHeight = kClientRect.h;

// Keys whose browser default (scrolling, leaving the game area) must not happen.
bool KeepsDefault(unsigned long keyCode) {
    switch (keyCode) {
        case 8: case 9: case 13: case 32: case 33: case 34: case 35: case 36:
        case 37: case 38: case 39: case 40:
            return false;
        default: return true;
    }
}

constexpr int RgbOf(Rgb c) { return c.r << 16 | c.g << 8 | c.b; }

// What a layer looks like, its name aside.
bool SameLook(const Layer& a, const Layer& b) {
    return a.kind == b.kind && a.clip == b.clip && a.color == b.color && a.picture == b.picture &&
           a.place == b.place && a.textColor == b.textColor && a.text == b.text &&
           a.textBox == b.textBox;
}

const Layer* LayerNamed(const Scene& scene, std::string_view name) {
    for (const Layer& layer : scene)
        if (layer.name == name) return &layer;
    return nullptr;
}

struct Input {
    enum Kind { Key, Press, Move, Dismiss, Rescale, Set } kind;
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

    static std::int64_t Now() { return static_cast<std::int64_t>(emscripten_get_now()); }
    void Turn();
    void Handle(const Input& in);
    void Rescale();
    void PaintChanges();
    void Paint(const Scene& scene, Rect area);

    Game game_;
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
    game_.Create();
    js_focus_game();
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
    const std::int64_t now = Now();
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
    switch (in.kind) {
        case Input::Key: game_.KeyDown(KeyOf(static_cast<unsigned>(in.a))); break;
        case Input::Press: game_.PointerDown(in.a, in.b); break;
        case Input::Move: game_.PointerMove(in.a, in.b); break;
        case Input::Set: game_.Apply(in.set); break;
        case Input::Rescale: Rescale(); break;
        case Input::Dismiss:
            // Only the box on top takes it; 0 means whichever that is.
            if (const int top = game_.OpenBoxes(); top > 0 && (in.a == 0 || in.a == top)) {
                js_close_box(top);
                dismissed_ = true;
            }
            break;
    }
}

void Page::ShowMessage(std::string_view text) {
    // The scene as it froze, painted before the box opens.
    PaintChanges();
    js_open_box(game_.OpenBoxes(), std::string(kWindowLayout.ApplicationTitle).c_str(),
                std::string(text).c_str());
    // A box opened over this one is dismissed before this one can be.
    while (!dismissed_) Turn();
    dismissed_ = false;
}

// A whole number of device pixels per picture pixel, like the desktop's
// rounded scale factor, so that every picture pixel is a square block.
void Page::Rescale() {
    const double ratio = emscripten_get_device_pixel_ratio();
    scale_ = std::max(1, static_cast<int>(std::lround(ratio)));
    const double cssPerPixel = scale_ / ratio;
    emscripten_set_canvas_element_size("#game", kWidth * scale_, kHeight * scale_);
    emscripten_set_element_css_size("#game", kWidth * cssPerPixel, kHeight * cssPerPixel);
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
        for (const LayoutEntry& entry : kLayout) {
            const Layer* was = LayerNamed(painted_, entry.Name);
            const Layer* is = LayerNamed(scene, entry.Name);
            if (was && is && SameLook(*was, *is)) continue;
            const Rect area = (was ? was->clip : Rect{}).Unite(is ? is->clip : Rect{});
            if (!area.Empty()) Paint(scene, area);
        }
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

double CssPerPixel() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#game", &w, &h);
    return w > 0 ? w / kWidth : 1;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const bool box = page->OpenBoxes() > 0;
    // Return or Escape dismisses the box on top; Space is left to its
    // focused OK button.
    if (box && (e->keyCode == 13 || e->keyCode == 27)) {
        page->Queue({.kind = Input::Dismiss});
        return EM_TRUE;
    }
    // Held keys repeat, as on the desktop.
    page->Queue({.kind = Input::Key, .a = static_cast<int>(e->keyCode)});
    return !(box && e->keyCode == 32) && !KeepsDefault(e->keyCode);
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

}  // namespace

}  // namespace quendar::web

using namespace quendar::web;

extern "C" {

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
    thePage.Run();
}
