// Quendar in the browser: the page's entry, and the browser's callbacks,
// which only queue input for the page's loop.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "game_window.h"
#include "test_hooks.h"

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

// A change of density alone (a zoom, a move to another screen) fires no
// resize; a media query on the density it was fitted at sees it.
EM_JS(void, js_watch_density, (), {
    const watch = () => matchMedia('(resolution: ' + devicePixelRatio + 'dppx)')
        .addEventListener('change', () => { Module._quendar_refit(); watch(); }, {once: true});
    watch();
});

// Whether a control of the page other than the game area has the focus.
EM_JS(int, js_focus_elsewhere, (), {
    const e = document.activeElement;
    return !!e && e !== document.body && e !== document.documentElement && e.id !== 'game';
});

EM_JS(void, js_focus_game_area, (), { document.getElementById('game').focus(); });

// The name of a file the page's controls hold, as UTF-8, cut to fit.
EM_JS(void, js_file_name, (int file, char* into, int size), {
    const bytes = new TextEncoder().encode(Module.quendarFiles[file].name).subarray(0, size - 1);
    HEAPU8.set(bytes, into);
    HEAPU8[into + bytes.length] = 0;
});

// As the shell fitted the area.
EM_JS(double, js_css_per_pixel, (), {
    return parseFloat(document.getElementById('area').style.getPropertyValue('--k')) || 1;
});

namespace quendar::web {
void KeepFocusInBoxes();
}

namespace {

using quendar::web::Input;
using quendar::web::page;

// The browser's keys that are the game's, by their `key` names.
constexpr std::array<std::pair<std::string_view, quendar::Key>, 3> kKeyTable{{
    {"ArrowLeft", quendar::Key::Left},
    {"ArrowRight", quendar::Key::Right},
    {"Enter", quendar::Key::Enter},
}};

std::optional<quendar::Key> GameKey(const char* name) {
    for (const auto& [key, gameKey] : kKeyTable)
        if (key == name) return gameKey;
    return std::nullopt;
}

// Game-area coordinates of a pointer event on the canvas.
int AreaCoordinate(long css, double cssPerPixel) {
    return static_cast<int>(std::floor(static_cast<double>(css) / cssPerPixel));
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const bool box = page->OpenBoxes() > 0;
    const std::string_view name = e->key;
    // Return or Escape dismisses the box on top; Space is left to its
    // focused OK button, and Tab keeps the focus on that one button.
    if (box && (name == "Enter" || name == "Escape")) {
        page->Queue({.kind = Input::Dismiss});
        return EM_TRUE;
    }
    if (box) return name == "Tab";
    // Another control of the page keeps its keys.
    if (js_focus_elsewhere()) return EM_FALSE;
    const std::optional<quendar::Key> key = GameKey(e->key);
    if (!key || e->altKey || e->ctrlKey || e->metaKey) return EM_FALSE;
    // Held keys repeat, as on the desktop. The game's keys lose their use in
    // the browser (scrolling); Tab and the rest do what the browser does.
    page->Queue({.kind = Input::Key, .a = quendar::CodeOf(*key)});
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    const double cssPerPixel = js_css_per_pixel();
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
    long id = -1;       // none
    long x = 0, y = 0;  // where it went down, in CSS pixels
    bool slide = false;
};
std::array<Touch, 10> touches;
constexpr double kSlide = 10;  // CSS pixels a tap may wander

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    const double cssPerPixel = js_css_per_pixel();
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
                             .a = std::clamp(AreaCoordinate(t.targetX, cssPerPixel), 0,
                                             quendar::kClientRect.w - 1)});
        } else {
            if (type == EMSCRIPTEN_EVENT_TOUCHEND && !touch->slide)
                page->Queue({.kind = Input::Key, .a = quendar::CodeOf(quendar::Key::Enter)});
            touch->id = -1;
        }
    }
    // Handled here, the touch gives no focus of its own.
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART && page->OpenBoxes() == 0) js_focus_game_area();
    // No scrolling, zooming or mouse events after it.
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    page->SetHidden(e->hidden);
    return EM_FALSE;
}

}  // namespace

extern "C" {

// The window's density changed.
EMSCRIPTEN_KEEPALIVE void quendar_refit() { page->Queue({.kind = Input::Rescale}); }

// A click on the OK button of box `depth`; only the box on top takes it.
EMSCRIPTEN_KEEPALIVE void quendar_box_ok(int depth) {
    page->Queue({.kind = Input::Dismiss, .a = depth});
}

// A recording the page's controls hold, Module.quendarFiles[file], to be
// checked and shown.
EMSCRIPTEN_KEEPALIVE void quendar_open(int file, int size) {
    char name[1024];
    js_file_name(file, name, sizeof name);
    page->Queue({.kind = Input::Open, .a = file, .b = size, .name = name});
}

// The recording so far, ending with a check of the state now.
EMSCRIPTEN_KEEPALIVE const char* quendar_recording_close() {
    static std::string lines;
    lines = page->RecordingClose();
    return lines.c_str();
}

// Test hooks. A write is queued like any input, so it runs between handlers.
EMSCRIPTEN_KEEPALIVE int quendar_test_set(const char* name, int value) {
    std::optional<quendar::Command> set = quendar::web::SetCommand(name, value);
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
    static quendar::web::Page thePage;
    page = &thePage;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKeyDown);
    emscripten_set_mousedown_callback("#game", nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback("#game", nullptr, EM_FALSE, OnMouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    js_watch_density();
    quendar::web::KeepFocusInBoxes();
    emscripten_set_touchstart_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback("#game", nullptr, EM_FALSE, OnTouch);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    thePage.Run();
}
