// Prints what the X server shows as the pointer where it is now: "hidden"
// when its image has no visible pixel, else "shown".
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_cursor: cannot open the display\n");
        return 1;
    }
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "x11_cursor: no XFIXES extension\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "x11_cursor: no cursor image\n");
        return 1;
    }
    bool visible = false;
    for (int i = 0; i < image->width * image->height; ++i)
        if (image->pixels[i] >> 24 & 0xff) visible = true;  // ARGB, one a long
    std::puts(visible ? "shown" : "hidden");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
