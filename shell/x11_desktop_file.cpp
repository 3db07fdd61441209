// The launcher a window belongs to, named on X11.
//
// On Wayland the application id names the launcher. On X11, Qt 6.4 sets only
// WM_CLASS, which KDE's task manager lower-cases and then may not match to the
// launcher's file; KWin and mutter read the file's name from the window's
// _KDE_NET_WM_DESKTOP_FILE and _GTK_APPLICATION_ID first, so the game sets
// both to the name Wayland gets.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string_view>

#include "desktops.h"

namespace quendar {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

}  // namespace

void AnnounceDesktopFile(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* connection = x11->connection();
    const QByteArray name = QGuiApplication::desktopFileName().toUtf8();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    for (const std::string_view property : {"_KDE_NET_WM_DESKTOP_FILE", "_GTK_APPLICATION_ID"}) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, property), utf8,
                            8, static_cast<uint32_t>(name.size()), name.constData());
    }
    xcb_flush(connection);
}

}  // namespace quendar
