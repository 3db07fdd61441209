// What the game does differently on one desktop or another, each in a file
// named for it.
#pragma once

class QWidget;

namespace quendar {

// On GNOME's Wayland session, with Xwayland there and no platform named in
// QT_QPA_PLATFORM, asks Qt for X11 (gnome_xwayland.cpp). Call before the
// application is built.
void PreferXWaylandOnGnome();

// On X11, names the launcher on `window` as KDE and GNOME read it, to match
// the window to its launcher (x11_desktop_file.cpp). Call before it is shown.
void AnnounceDesktopFile(QWidget& window);

// On Wayland, shows the pointer over the frame Qt draws, whatever cursor a
// window sets over its client area (wayland_frame_pointer.cpp). Call once the
// application is built.
void ShowPointerOverQtFrames();

}  // namespace quendar
