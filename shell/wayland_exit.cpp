// Why a program with the game's window ends on Wayland without Qt's teardown.
//
// Qt 6.4's Wayland client can hang for good while it closes the connection:
// one of its event threads waits to read alongside another that has already
// stopped. Closing it also unloads the graphics driver that Qt loaded through
// EGL (only to learn whether it may draw the window's frame), and a driver
// may keep memory of its own reachable only from its own statics: Mesa's keeps
// a table of the processor's L3 caches on AMD processors. Once the driver is
// unloaded, the leak check at exit reports that table as lost, on some
// machines and not on others. The game has nothing left to save, and its tests
// end the same way.
#include "wayland_exit.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quendar {

void EndOnWayland(int status) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // which exit would have done
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace quendar
