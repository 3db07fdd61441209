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
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "pictures.h"
#include "script.h"
#include "rng.h"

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

// Fills a clip rectangle and draws one line of text clipped to it.
EM_JS(void, js_fill_text,
      (int cx, int cy, int cw, int ch, const char* background, const char* colour,
       const char* text, int x, int y, int maxWidth, int pixelHeight), {
    const g = Module.quendarContext;
    g.save();
    g.beginPath();
    g.rect(cx, cy, cw, ch);
    g.clip();
    g.fillStyle = UTF8ToString(background);
    g.fillRect(cx, cy, cw, ch);
    if (text) {
        g.font = pixelHeight + 'px Tahoma, sans-serif';
        g.textBaseline = 'top';
        g.fillStyle = UTF8ToString(colour);
        g.fillText(UTF8ToString(text), x, y, maxWidth);
    }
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

EM_JS(void, js_hide_pointer, (int hide), {
    document.getElementById('area').classList.toggle('no-pointer', !!hide);
});

// The tests' way in: Module.quendarTest.get(name) and .set(name, value).
EM_JS(void, js_install_test_hooks, (char* buffer, int size), {
    const call = (f, name, value) => {
        const bytes = new TextEncoder().encode(name).subarray(0, size - 1);
        HEAPU8.set(bytes, buffer);
        HEAPU8[buffer + bytes.length] = 0;
        return f(buffer, value);
    };
    Module.quendarTest = {
        get: name => call(Module._quendar_test_get, name, 0),
        set: (name, value) => call(Module._quendar_test_set, name, value),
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

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    Rect Intersect(const Rect& o) const {
        const int l = std::max(x, o.x), t = std::max(y, o.y);
        const int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
    }
    Rect Unite(const Rect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        const int l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(x + w, o.x + o.w) - l, std::max(y + h, o.y + o.h) - t};
    }
};

// Clamped to int so that far-off elements still give sane rectangles.
Rect RectOf(const Element& e) {
    const auto clamp = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -100000, 100000));
    };
    return {clamp(e.Left), clamp(e.Top), clamp(e.Width), clamp(e.Height)};
}

std::string CssColour(Rgb c) {
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
           ")";
}

// Key codes as the game knows them: the desktop's virtual-key codes, which
// the browser's keyCode shares for these keys.
std::uint16_t VirtualKey(unsigned long keyCode) {
    switch (keyCode) {
        case kKeyLeft: case kKeyRight: case kKeyEnter:
        case 38: case 40: case 8: case 9: case 27: case 32:
            return static_cast<std::uint16_t>(keyCode);
        default: break;
    }
    if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z'))
        return static_cast<std::uint16_t>(keyCode);
    return 0;
}

// Keys whose browser default (scrolling, leaving the game area) must not happen.
bool KeepsDefault(unsigned long keyCode) {
    switch (keyCode) {
        case 8: case 9: case 13: case 32: case 33: case 34: case 35: case 36:
        case 37: case 38: case 39: case 40:
            return false;
        default: return true;
    }
}

// The shift-state bits in the original toolkit's order: Shift, Alt, Ctrl,
// then the left, right and middle buttons.
ShiftState ShiftOf(bool shift, bool alt, bool ctrl, unsigned short buttons = 0) {
    ShiftState s = 0;
    if (shift) s |= 1u << 0;
    if (alt) s |= 1u << 1;
    if (ctrl) s |= 1u << 2;
    if (buttons & 1) s |= 1u << 3;
    if (buttons & 2) s |= 1u << 4;
    if (buttons & 4) s |= 1u << 5;
    return s;
}

struct Input {
    enum Kind { Key, Press, Move, Dismiss, Rescale, Set } kind;
    int a = 0, b = 0;
    ShiftState shift = 0;
    MouseButton button = MouseButton::Left;
    std::string name;  // Set: what to write
};

constexpr int kWidth = kWindowLayout.ClientWidth;
constexpr int kHeight = kWindowLayout.ClientHeight;

class Page final : private Toolkit {
public:
    Page();
    [[noreturn]] void Run();

    void Queue(Input input) {
        inputs_.push_back(std::move(input));
        js_wake();
    }
    int OpenBoxes() const { return openBoxes_; }
    // Test hooks: read and write the game's values by name.
    bool Get(std::string_view name, int& value);

private:
    // Toolkit
    void ShowMessage(std::string_view text) override;
    void Randomize() override;
    std::int32_t Random(std::int32_t range) override;
    void SetScreenCursor(int shape) override;
    void TimerSwitched(TimerId timer, bool enabled) override;

    void Turn();
    void Handle(const Input& in);
    void SetByName(std::string_view name, int value);
    void Rescale();
    Element* ElementByName(std::string_view name);
    Rect Box(const LayoutEntry& entry);
    bool Visible(const LayoutEntry& entry);
    void Compose(const Rect& r);
    void PaintChanges();
    void Paint(const Rect& r);

    Rng rng_;
    TForm1 form_;
    std::array<double, kTimerCount> due_{};  // meaningful while the timer is on
    std::deque<Input> inputs_;
    int openBoxes_ = 0;
    std::vector<Picture> pictures_;  // by layout entry
    std::vector<std::uint32_t> scene_, device_;
    std::vector<Element> painted_;  // by layout entry, as last painted
    bool fullPaint_ = true;
    int scale_ = 1;
    double cssPerPixel_ = 1;
};

Page::Page() : form_(static_cast<Toolkit&>(*this)), pictures_(kLayout.size()), scene_(kWidth * kHeight),
               painted_(kLayout.size()) {
    js_setup();
    emscripten_set_window_title(std::string(kWindowLayout.Caption).c_str());
    for (std::size_t i = 0; i < kLayout.size(); ++i)
        if (kLayout[i].kind == Kind::Picture) pictures_[i] = LoadPicture(kLayout[i]);
    const double now = emscripten_get_now();
    for (const TimerId id : AllOf<TimerId>())
        if (form_.TimerOf(id).Enabled()) due_[IndexOf(id)] = now + form_.TimerOf(id).Interval();
    Rescale();
}

void Page::Run() {
    form_.FormCreate();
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
    const double now = emscripten_get_now();
    std::optional<TimerId> next;
    for (const TimerId id : AllOf<TimerId>())
        if (form_.TimerOf(id).Enabled() && (!next || due_[IndexOf(id)] < due_[IndexOf(*next)]))
            next = id;
    if (next && due_[IndexOf(*next)] <= now) {
        double& due = due_[IndexOf(*next)];
        const double interval = form_.TimerOf(*next).Interval();
        due += interval;
        // Late by more than a period (a hidden tab, a sleeping machine): go
        // on from now instead of catching up in a burst.
        if (due <= now) due = now + interval;
        form_.RunTimer(*next);
        return;
    }
    PaintChanges();
    js_wait(next ? std::max(0.0, due_[IndexOf(*next)] - now) : 1e9);
}

void Page::Handle(const Input& in) {
    switch (in.kind) {
        case Input::Rescale: Rescale(); return;
        case Input::Set: SetByName(in.name, in.a); return;
        case Input::Dismiss:
            if (openBoxes_ > 0 && (in.a == 0 || in.a == openBoxes_)) {
                js_close_box(openBoxes_);
                --openBoxes_;
            }
            return;
        default: break;
    }
    // While a box is open the game area takes no input.
    if (openBoxes_ > 0) return;
    switch (in.kind) {
        case Input::Key: form_.FormKeyDown(static_cast<std::uint16_t>(in.a), in.shift); break;
        case Input::Press:
            if (ReachesForm(form_, in.a, in.b)) form_.FormMouseDown(in.button, in.shift, in.a, in.b);
            break;
        case Input::Move:
            if (ReachesForm(form_, in.a, in.b)) form_.FormMouseMove(in.shift, in.a, in.b);
            break;
        default: break;
    }
}

void Page::ShowMessage(std::string_view text) {
    // As many as the desktop lets pile up; beyond that the ending goes on
    // without a box.
    if (openBoxes_ == kMaxOpenMessages) return;
    // The scene as it froze, painted before the box opens.
    PaintChanges();
    const int depth = ++openBoxes_;
    js_open_box(depth, std::string(kWindowLayout.ApplicationTitle).c_str(),
                std::string(text).c_str());
    while (openBoxes_ >= depth) Turn();
}

void Page::Randomize() {
    rng_.Seed(static_cast<std::uint64_t>(emscripten_date_now()));
}

std::int32_t Page::Random(std::int32_t range) { return rng_.Next(range); }

void Page::SetScreenCursor(int shape) { js_hide_pointer(shape == kEmptyCursor); }

void Page::TimerSwitched(TimerId timer, bool enabled) {
    if (enabled) due_[IndexOf(timer)] = emscripten_get_now() + form_.TimerOf(timer).Interval();
}

// A whole number of device pixels per picture pixel, like the desktop's
// rounded scale factor, so that every picture pixel is a square block.
void Page::Rescale() {
    const double ratio = emscripten_get_device_pixel_ratio();
    scale_ = std::max(1, static_cast<int>(std::lround(ratio)));
    cssPerPixel_ = scale_ / ratio;
    emscripten_set_canvas_element_size("#game", kWidth * scale_, kHeight * scale_);
    emscripten_set_element_css_size("#game", kWidth * cssPerPixel_, kHeight * cssPerPixel_);
    device_.assign(static_cast<std::size_t>(kWidth * scale_) * kHeight * scale_, 0);
    fullPaint_ = true;
}

Element* Page::ElementByName(std::string_view name) {
    for (const ElementId id : AllOf<ElementId>())
        if (LayoutOf(id).Name == name) return &form_.ElementOf(id);
    return nullptr;
}

// Where an entry sits in the game area, cut to its parent's box.
Rect Page::Box(const LayoutEntry& entry) {
    Rect r = {entry.Left, entry.Top, entry.Width, entry.Height};
    if (const Element* e = ElementByName(entry.Name)) r = RectOf(*e);
    if (!entry.Parent.empty()) {
        for (const LayoutEntry& parent : kLayout)
            if (parent.Name == entry.Parent) {
                const Rect p = Box(parent);
                r = Rect{p.x + r.x, p.y + r.y, r.w, r.h}.Intersect(p);
            }
    }
    return r;
}

bool Page::Visible(const LayoutEntry& entry) {
    const Element* e = ElementByName(entry.Name);
    bool visible = e ? e->Visible : entry.Visible;
    if (!entry.Parent.empty())
        for (const LayoutEntry& parent : kLayout)
            if (parent.Name == entry.Parent) visible = visible && Visible(parent);
    return visible;
}

// Draws the pictures and panels over the background within `r`, in the
// layout's stacking order. Pictures are sampled nearest-neighbour.
void Page::Compose(const Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        std::fill_n(&scene_[static_cast<std::size_t>(y) * kWidth + r.x], r.w,
                    Rgba(kWindowLayout.Color));
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const LayoutEntry& entry = kLayout[i];
        if (entry.kind == Kind::Timer || !Visible(entry)) continue;
        const Rect box = Box(entry);
        if (entry.kind != Kind::Picture) {
            const Rect fill = box.Intersect(r);
            for (int y = fill.y; y < fill.y + fill.h; ++y)
                std::fill_n(&scene_[static_cast<std::size_t>(y) * kWidth + fill.x], fill.w,
                            Rgba(entry.Color));
            continue;
        }
        const Picture& picture = pictures_[i];
        if (picture.width == 0) continue;
        int w = picture.width, h = picture.height;  // as placed
        switch (entry.fit) {
            case Fit::Stretch: w = box.w; h = box.h; break;
            case Fit::Proportional:
                w = box.w;
                h = static_cast<int>(std::int64_t{picture.height} * box.w / picture.width);
                if (h > box.h) {
                    h = box.h;
                    w = static_cast<int>(std::int64_t{picture.width} * box.h / picture.height);
                }
                break;
            case Fit::OneToOne:
            case Fit::None: break;
        }
        const Rect place = Rect{box.x, box.y, w, h}.Intersect(box).Intersect(r);
        for (int y = place.y; y < place.y + place.h; ++y) {
            const int sy = static_cast<int>((2 * std::int64_t{y - box.y} + 1) * picture.height /
                                            (2 * std::int64_t{h}));
            std::uint32_t* row = &scene_[static_cast<std::size_t>(y) * kWidth];
            for (int x = place.x; x < place.x + place.w; ++x) {
                const int sx = static_cast<int>((2 * std::int64_t{x - box.x} + 1) *
                                                picture.width / (2 * std::int64_t{w}));
                const std::uint32_t px = picture.At(sx, sy);
                if (Opaque(px)) row[x] = px;
            }
        }
    }
}

// Puts `r` of the scene on the canvas, each pixel a block of scale_, then
// the labels' text over it.
void Page::Paint(const Rect& area) {
    const Rect r = area.Intersect({0, 0, kWidth, kHeight});
    if (r.Empty()) return;
    Compose(r);
    const int s = scale_, w = r.w * s;
    std::uint32_t* out = device_.data();
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* in = &scene_[static_cast<std::size_t>(y) * kWidth + r.x];
        for (int x = 0; x < r.w; ++x) std::fill_n(out + x * s, s, in[x]);
        for (int k = 1; k < s; ++k) std::copy_n(out, w, out + k * w);
        out += s * w;
    }
    js_put_pixels(device_.data(), r.x * s, r.y * s, w, r.h * s);

    // The bar again, panels and labels in their stacking order, the text at
    // the full density of the screen.
    bool bar = false;
    for (const LayoutEntry& entry : kLayout) {
        if (entry.kind == Kind::Panel) bar = true;
        if (!bar || entry.kind == Kind::Timer || !Visible(entry)) continue;
        const Rect box = Box(entry);
        const Rect clip = box.Intersect(r);
        if (clip.Empty()) continue;
        const bool label = entry.kind == Kind::Label;
        Rect at;  // the parent's place, or the game area's corner
        for (const LayoutEntry& parent : kLayout)
            if (parent.Name == entry.Parent) at = Box(parent);
        js_fill_text(clip.x * s, clip.y * s, clip.w * s, clip.h * s,
                     CssColour(entry.Color).c_str(), CssColour(entry.FontColor).c_str(),
                     label ? std::string(entry.Caption).c_str() : nullptr,
                     (at.x + entry.Left) * s, (at.y + entry.Top) * s, entry.Width * s,
                     kWindowLayout.FontPixelHeight * s);
    }
}

// Repaints what moved, resized or was shown or hidden since the last paint.
void Page::PaintChanges() {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const Element* e = ElementByName(kLayout[i].Name);
        if (!e) continue;
        if (fullPaint_ || !(*e == painted_[i])) {
            if (!fullPaint_) Paint(RectOf(painted_[i]).Unite(RectOf(*e)));
            painted_[i] = *e;
        }
    }
    if (fullPaint_) Paint({0, 0, kWidth, kHeight});
    fullPaint_ = false;
}

// "TimerN.Enabled" to its timer; N is 1 to 5.
Timer& TimerNamed(TForm1& form, std::string_view name) {
    return form.TimerOf(static_cast<TimerId>(std::clamp(name[5] - '1', 0, static_cast<int>(kTimerCount) - 1)));
}

void Page::SetByName(std::string_view name, int value) {
    Variables& v = form_.vars;
    if (name == "Angle") v.Angle = value;
    else if (name == "Step") v.Step = value;
    else if (name == "OriginX") v.OriginX = value;
    else if (name == "OriginY") v.OriginY = value;
    else if (name == "Direction") v.Direction = static_cast<std::uint8_t>(value);
    else if (name.size() == 14 && name.starts_with("Timer") && name.ends_with(".Enabled"))
        TimerNamed(form_, name).SetEnabled(value != 0);
    else if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        if (Element* e = ElementByName(name.substr(0, dot))) {
            const std::string_view field = name.substr(dot + 1);
            if (field == "Left") e->Left = value;
            else if (field == "Top") e->Top = value;
            else if (field == "Width") e->Width = value;
            else if (field == "Height") e->Height = value;
            else if (field == "Visible") e->Visible = value != 0;
        }
    }
}

bool Page::Get(std::string_view name, int& value) {
    const Variables& v = form_.vars;
    if (name == "boxes") value = openBoxes_;
    else if (name == "scale") value = scale_;
    else if (name == "Angle") value = static_cast<int>(v.Angle);
    else if (name == "Step") value = static_cast<int>(v.Step);
    else if (name == "OriginX") value = v.OriginX;
    else if (name == "OriginY") value = v.OriginY;
    else if (name == "Direction") value = v.Direction;
    else if (name.size() == 14 && name.starts_with("Timer") && name.ends_with(".Enabled"))
        value = TimerNamed(form_, name).Enabled();
    else if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        const Element* e = ElementByName(name.substr(0, dot));
        if (!e) return false;
        const std::string_view field = name.substr(dot + 1);
        if (field == "Left") value = e->Left;
        else if (field == "Top") value = e->Top;
        else if (field == "Width") value = e->Width;
        else if (field == "Height") value = e->Height;
        else if (field == "Visible") value = e->Visible;
        else return false;
    } else {
        return false;
    }
    return true;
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
    if (page->OpenBoxes() > 0) {
        // Return or Escape dismisses the box on top; Space is left to its
        // focused OK button.
        if (e->keyCode == 13 || e->keyCode == 27) {
            page->Queue({.kind = Input::Dismiss});
            return EM_TRUE;
        }
        return e->keyCode != 32 && !KeepsDefault(e->keyCode);
    }
    // Held keys repeat, as on the desktop.
    page->Queue({.kind = Input::Key, .a = VirtualKey(e->keyCode),
                 .shift = ShiftOf(e->shiftKey, e->altKey, e->ctrlKey)});
    return !KeepsDefault(e->keyCode);
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    const double cssPerPixel = CssPerPixel();
    Input in{.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Input::Press : Input::Move,
             .a = AreaCoordinate(e->targetX, cssPerPixel),
             .b = AreaCoordinate(e->targetY, cssPerPixel),
             .shift = ShiftOf(e->shiftKey, e->altKey, e->ctrlKey, e->buttons)};
    if (in.kind == Input::Press) {
        switch (e->button) {
            case 0: in.button = MouseButton::Left; break;
            case 1: in.button = MouseButton::Middle; break;
            case 2: in.button = MouseButton::Right; break;
            default: return EM_FALSE;  // the game knows only these three
        }
    }
    page->Queue(std::move(in));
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
EMSCRIPTEN_KEEPALIVE void quendar_test_set(const char* name, int value) {
    page->Queue({.kind = Input::Set, .a = value, .name = name});
}
EMSCRIPTEN_KEEPALIVE int quendar_test_get(const char* name) {
    int value = -2147483647 - 1;
    page->Get(name, value);
    return value;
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
