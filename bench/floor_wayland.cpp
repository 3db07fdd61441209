// The least a Wayland client can do that moves what the game moves: the
// skull 2 pixels 20 times a second and, once Enter is pressed, the ball
// 5 pixels 50 times a second, for ever. Shared-memory buffers, three of them,
// so that one is always free while the compositor holds the others; each
// move repaints in the free buffer only what changed since that buffer was
// last shown, and tells the compositor only the moved rectangles.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor.h"
#include "xdg-shell-client-protocol.h"

namespace {

using namespace quendar::bench;

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "quendar-floor-wayland: %s\n", why);
    std::exit(1);
}

// Four bytes a pixel and no padding, so a row is exactly kWidth words and a pixel's index is y *
// kWidth + x.
constexpr int kStride = kWidth * 4;
constexpr int kBuffers = 3;

struct Rect {
    int x, y, w, h;
};

// The smallest rectangle that holds both. A skull going from x 58 to 60 gives x 58 and width
// max(137, 139) - 58 = 81: the 79 pixels it covers plus the 2 it left.
Rect Unite(Rect a, Rect b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// One buffer and where the pictures stand in it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false, painted = false;
    Rect skull{}, ball{};
};

// The listeners and buffers hold pointers into this object, so it must stay where it was built.
class Client {
public:
    Client() {
        display_ = wl_display_connect(nullptr);
        if (!display_) Fail("cannot connect to the Wayland display");
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistry, this);
        // The round trip returns once the registry's announcements have been handled, so Global
        // has bound what exists by the next line. A seat is not demanded: without one the skull
        // still moves.
        wl_display_roundtrip(display_);
        if (!compositor_ || !shm_ || !shell_) Fail("the compositor lacks wl_shm or xdg_wm_base");

        surface_ = wl_compositor_create_surface(compositor_);
        xdg_surface* xs = xdg_wm_base_get_xdg_surface(shell_, surface_);
        xdg_surface_add_listener(xs, &kXdgSurface, this);
        xdg_toplevel* top = xdg_surface_get_toplevel(xs);
        xdg_toplevel_add_listener(top, &kToplevel, this);
        xdg_toplevel_set_title(top, "Floor");
        xdg_toplevel_set_min_size(top, kWidth, kHeight);
        xdg_toplevel_set_max_size(top, kWidth, kHeight);
        // A first commit without a buffer asks for the configure event; xdg-shell forbids
        // attaching a buffer before that has come.
        wl_surface_commit(surface_);
        // Buffers and tiles must be ready before the dispatch below, since the first configure
        // draws through Show.
        MakeBuffers();
        tiles_ = MakeTiles();
        while (!configured_)
            if (wl_display_dispatch(display_) < 0) Fail("lost the compositor");
    }

    int Fd() const { return wl_display_get_fd(display_); }

    // Before the wait: everything queued is handled and sent.
    void BeforeWait() {
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        // EAGAIN means only that the socket is full: the rest stays queued for the next flush.
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) Fail("lost the compositor");
    }
    // After it: reads what came, if anything, and handles it; true when
    // Enter was pressed.
    bool AfterWait(bool readable) {
        // BeforeWait's prepared read must be ended exactly once, by reading or by cancelling, or
        // the next turn's prepare would stack on it.
        if (readable)
            wl_display_read_events(display_);
        else
            wl_display_cancel_read(display_);
        // The handlers run here, so releases are noted before this turn's moves look for a free
        // buffer.
        if (wl_display_dispatch_pending(display_) < 0) Fail("lost the compositor");
        // Taken and cleared, so several presses in one turn count as one launch.
        const bool launch = enter_;
        enter_ = false;
        return launch;
    }

    // The step is taken even if Show finds no free buffer, so a slow compositor costs frames but
    // not speed.
    void MoveSkull() {
        skull.Step();
        Show();
    }
    void MoveBall() {
        ball.Step();
        Show();
    }

    SkullWalk skull;
    BallFlight ball;

private:
    // One shared mapping cut into equal buffers, one after the other; it stays mapped until the
    // process ends.
    void MakeBuffers() {
        const int size = kStride * kHeight * kBuffers;
        const int fd = memfd_create("quendar-floor", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, size) != 0) Fail("cannot make shared memory");
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) Fail("cannot map shared memory");
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, size);
        for (int i = 0; i < kBuffers; ++i) {
            Buffer& b = buffers_[i];
            // The offset here is in bytes, while the pointer below counts in 32-bit pixels; both
            // name the same spot.
            b.buffer = wl_shm_pool_create_buffer(pool, i * kStride * kHeight, kWidth, kHeight,
                                                 kStride, WL_SHM_FORMAT_XRGB8888);
            b.pixels = static_cast<std::uint32_t*>(data) + i * kWidth * kHeight;
            wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        }
        // The buffers keep the pool's memory alive, and libwayland has duplicated the descriptor
        // for the request, so both can go now.
        wl_shm_pool_destroy(pool);
        close(fd);
    }

    // Nothing is clipped here or in Put: the rectangle must lie inside the window.
    void Fill(Buffer& b, Rect r) {
        for (int y = r.y; y < r.y + r.h; ++y)
            std::fill_n(b.pixels + y * kWidth + r.x, r.w, kSilver);
    }
    // Only the corner of `r` is used; the size comes from the tile.
    void Put(Buffer& b, const Tile& t, Rect r) {
        for (int y = 0; y < t.h; ++y)
            std::memcpy(b.pixels + (r.y + y) * kWidth + r.x, t.pixels.data() + y * t.w, t.w * 4);
    }

    // Brings a free buffer up to date and shows it, damaging only what
    // differs from the buffer shown before.
    void Show() {
        Buffer* b = nullptr;
        for (Buffer& candidate : buffers_)
            if (!candidate.busy) b = &candidate;
        if (!b) return;  // all held: the next move shows this one too
        const Rect skullNow{skull.x, skull.y, 79, 80}, ballNow{ball.x, ball.y, 7, 7};
        if (!b->painted) {
            Fill(*b, {0, 0, kWidth, kHeight});
            b->painted = true;
        } else {
            // Erases where this buffer last drew, not where the screen shows the pictures. If it
            // was last shown two skull steps ago, its skull stands 4 pixels away from the new
            // place.
            Fill(*b, b->skull);
            Fill(*b, b->ball);
        }
        Put(*b, tiles_.skull, skullNow);
        Put(*b, tiles_.ball, ballNow);
        b->skull = skullNow;
        b->ball = ballNow;

        wl_surface_attach(surface_, b->buffer, 0, 0);
        // The first frame has nothing to differ from, so all of it is damaged.
        if (!shown_) {
            wl_surface_damage_buffer(surface_, 0, 0, kWidth, kHeight);
        } else {
            // Damage is measured from the frame shown last, whichever buffer held it. After a
            // skipped move the union simply spans both steps.
            for (Rect r : {Unite(shownSkull_, skullNow), Unite(shownBall_, ballNow)})
                wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
        }
        wl_surface_commit(surface_);
        b->busy = true;
        shown_ = true;
        shownSkull_ = skullNow;
        shownBall_ = ballNow;
    }

    // Called once for each global the compositor offers; those not named here are ignored.
    static void Global(void* data, wl_registry* r, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Client*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            // Version 4 is the first whose surfaces have damage_buffer, which Show uses.
            self->compositor_ = static_cast<wl_compositor*>(
                wl_registry_bind(r, name, &wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
            self->shell_ =
                static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(self->shell_, &kShell, self);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
            // Only the first seat is taken. The cap of 5 keeps its events within those the seat
            // and keyboard listeners below handle.
            self->seat_ = static_cast<wl_seat*>(
                wl_registry_bind(r, name, &wl_seat_interface, std::min(version, 5u)));
            wl_seat_add_listener(self->seat_, &kSeat, self);
        }
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

    // A compositor may take a client that leaves pings unanswered for hung.
    static void Ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
        xdg_wm_base_pong(shell, serial);
    }
    static constexpr xdg_wm_base_listener kShell{Ping};

    // Every configure is acknowledged, and the first before its frame is committed, as xdg-shell
    // requires. Later ones need no redraw, the size being fixed.
    static void Configure(void* data, xdg_surface* xs, std::uint32_t serial) {
        auto* self = static_cast<Client*>(data);
        xdg_surface_ack_configure(xs, serial);
        if (!self->configured_) {
            self->configured_ = true;
            self->Show();
        }
    }
    static constexpr xdg_surface_listener kXdgSurface{Configure};

    static void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
    static void Close(void*, xdg_toplevel*) { std::exit(0); }
    static void Bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
    static void Capabilities(void*, xdg_toplevel*, wl_array*) {}
    static constexpr xdg_toplevel_listener kToplevel{ToplevelConfigure, Close, Bounds,
                                                     Capabilities};

    static void Release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    static constexpr wl_buffer_listener kBufferListener{Release};

    // Capabilities may be announced again, so the keyboard is fetched only once.
    static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
        auto* self = static_cast<Client*>(data);
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &kKeyboard, self);
        }
    }
    static void SeatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener kSeat{SeatCapabilities, SeatName};

    // The descriptor belongs to the client and would leak if left open; the keymap itself is not
    // needed, as Key compares raw key codes.
    static void Keymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); }
    static void Enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void Leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    // Sets a flag only; AfterWait hands it on. Wayland leaves key repeat to clients, so a held key
    // counts once.
    static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state) {
        if (key == KEY_ENTER && state == WL_KEYBOARD_KEY_STATE_PRESSED)
            static_cast<Client*>(data)->enter_ = true;
    }
    static void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) {}
    static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
    static constexpr wl_keyboard_listener kKeyboard{Keymap, Enter,     Leave,
                                                    Key,    Modifiers, RepeatInfo};

    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* surface_ = nullptr;
    Buffer buffers_[kBuffers];
    Tiles tiles_;
    bool configured_ = false, enter_ = false, shown_ = false;
    // The places in the last committed frame, from which the next damage is reckoned, as opposed
    // to those kept in each buffer.
    Rect shownSkull_{}, shownBall_{};
};

}  // namespace

int main() {
    Client client;
    Ticker skull, ball;
    skull.Start(50);
    // The ball's timer is polled from the start, but an unarmed timerfd never becomes readable.
    pollfd fds[] = {{client.Fd(), POLLIN, 0}, {skull.Fd(), POLLIN, 0}, {ball.Fd(), POLLIN, 0}};
    for (;;) {
        client.BeforeWait();
        poll(fds, 3, -1);
        if (fds[0].revents & (POLLERR | POLLHUP)) return 0;
        // AfterWait must stand first: behind the Running test it would be skipped once the ball
        // flies, leaving the prepared read open. 20 ms makes 50 steps a second; a later Enter
        // changes nothing.
        if (client.AfterWait(fds[0].revents & POLLIN) && !ball.Running()) ball.Start(20);
        // The timers do not block, so both can be asked on every wake. If both fired, each move
        // commits its own frame.
        if (skull.Fired()) client.MoveSkull();
        if (ball.Fired()) client.MoveBall();
    }
}
