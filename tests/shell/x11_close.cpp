// Asks an X11 window to close as a window manager's close box does: with a
// WM_DELETE_WINDOW message. (Destroying the window from outside, as
// `xdotool windowclose` does, is not a close the program ever hears of.)
//
// With --wm it asks the window manager instead (_NET_CLOSE_WINDOW, as a
// taskbar does), which then closes the window in its own way.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool viaWm = argc == 3 && std::strcmp(argv[1], "--wm") == 0;
    if (argc != 2 && !viaWm) {
        std::fprintf(stderr, "usage: %s [--wm] WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const Window window = std::strtoul(argv[argc - 1], nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    Status sent;
    if (viaWm) {
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // from a pager or taskbar
        sent = XSendEvent(display, DefaultRootWindow(display), False,
                          SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, window, False, NoEventMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
