// On GNOME the game runs as an X11 window through Xwayland.
//
// Qt 6.4 picks native Wayland on GNOME's Wayland session. Mutter draws no
// frame for a Wayland window, so Qt draws its own, with minimise and maximise
// on windows that cannot change size; and mutter places a Wayland dialog as
// it places any new window, so the game's boxes opened in a corner of the
// screen or below the game, never over it. As an X11 window the game gets
// mutter's own frame, with only the buttons it can use, and mutter centres
// each box over the game it belongs to. A player who names a platform in
// QT_QPA_PLATFORM gets that one; without Xwayland, Qt goes on to Wayland.
#include <QByteArray>
#include <QList>

#include "desktops.h"

namespace quendar {

namespace {

// XDG_CURRENT_DESKTOP is a list: "GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME".
bool OnGnome() {
    const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
    for (const QByteArray& desktop : desktops)
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

void PreferXWaylandOnGnome() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (!OnGnome()) return;
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

}  // namespace quendar
