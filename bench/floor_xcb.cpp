// The least an X11 program can do that moves what the game moves: the skull
// 2 pixels 20 times a second and, once Return is pressed, the ball 5 pixels
// 50 times a second, for ever. Each picture goes to the server once, into a
// pixmap; a move copies it to its new place there and fills the strip it
// leaves, so the server redraws only the moved rectangles and nothing but
// those few requests crosses the connection. Like the game's window, this one
// has no background of its own, so its first damage is its first frame.
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor.h"

namespace {

using namespace quendar::bench;

constexpr xcb_keysym_t kReturn = 0xff0d;

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "quendar-floor-xcb: %s\n", why);
    std::exit(1);
}

class Window {
public:
    Window() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) Fail("cannot open the X display");
        const xcb_setup_t* setup = xcb_get_setup(c_);
        screen_ = xcb_setup_roots_iterator(setup).data;
        if (screen_->root_depth != 24) Fail("wants a 24-bit screen");

        w_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, screen_->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_EVENT_MASK, &events);
        const char title[] = "Floor";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);

        gc_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {kSilver, 0};
        xcb_create_gc(c_, gc_, w_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        const Tiles tiles = MakeTiles();
        skull_ = Upload(tiles.skull);
        ball_ = Upload(tiles.ball);
        xcb_map_window(c_, w_);
        xcb_flush(c_);
    }
    ~Window() { xcb_disconnect(c_); }

    int Fd() const { return xcb_get_file_descriptor(c_); }

    // Handles what the server sent; true when Return was pressed.
    bool Events() {
        bool launch = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
            const std::uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(ev)->count == 0)
                PaintAll();
            else if (type == XCB_KEY_PRESS)
                launch |= IsReturn(reinterpret_cast<xcb_key_press_event_t*>(ev)->detail);
            std::free(ev);
        }
        if (xcb_connection_has_error(c_)) Fail("lost the X connection");
        return launch;
    }

    void MoveSkull() {
        const int before = skull.x;
        skull.Step();
        const int left = skull.dx > 0 ? before : skull.x + 79;
        Fill(left, skull.y, 2, 80);
        Copy(skull_, skull.x, skull.y, 79, 80);
        xcb_flush(c_);
    }

    void MoveBall() {
        Fill(ball.x, ball.y, 7, 7);
        ball.Step();
        Copy(ball_, ball.x, ball.y, 7, 7);
        xcb_flush(c_);
    }

    SkullWalk skull;
    BallFlight ball;

private:
    xcb_pixmap_t Upload(const Tile& t) {
        const xcb_pixmap_t p = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, p, w_, t.w, t.h);
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, p, gc_, t.w, t.h, 0, 0, 0, 24,
                      t.pixels.size() * 4, reinterpret_cast<const std::uint8_t*>(t.pixels.data()));
        return p;
    }

    void Fill(int x, int y, int w, int h) {
        const xcb_rectangle_t r{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
        xcb_poly_fill_rectangle(c_, w_, gc_, 1, &r);
    }
    void Copy(xcb_pixmap_t from, int x, int y, int w, int h) {
        xcb_copy_area(c_, from, w_, gc_, 0, 0, x, y, w, h);
    }

    void PaintAll() {
        Fill(0, 0, kWidth, kHeight);
        Copy(skull_, skull.x, skull.y, 79, 80);
        Copy(ball_, ball.x, ball.y, 7, 7);
        xcb_flush(c_);
    }

    // The key map is asked for at the first key, not at start.
    bool IsReturn(xcb_keycode_t key) {
        if (returnKey_ == 0) {
            const xcb_setup_t* setup = xcb_get_setup(c_);
            const int count = setup->max_keycode - setup->min_keycode + 1;
            auto* map = xcb_get_keyboard_mapping_reply(
                c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr);
            if (!map) return false;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && returnKey_ == 0; ++k)
                for (int i = 0; i < map->keysyms_per_keycode; ++i)
                    if (syms[k * map->keysyms_per_keycode + i] == kReturn)
                        returnKey_ = static_cast<xcb_keycode_t>(setup->min_keycode + k);
            std::free(map);
        }
        return key == returnKey_;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    xcb_window_t w_;
    xcb_gcontext_t gc_;
    xcb_pixmap_t skull_, ball_;
    xcb_keycode_t returnKey_ = 0;
};

}  // namespace

int main() {
    Window window;
    Ticker skull, ball;
    skull.Start(50);
    pollfd fds[] = {{window.Fd(), POLLIN, 0}, {skull.Fd(), POLLIN, 0}, {ball.Fd(), POLLIN, 0}};
    for (;;) {
        if (window.Events() && !ball.Running()) ball.Start(20);
        poll(fds, 3, -1);
        if (skull.Fired()) window.MoveSkull();
        if (ball.Fired()) window.MoveBall();
    }
}
