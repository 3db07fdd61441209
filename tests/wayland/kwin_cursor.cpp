// Prints what KWin shows as the pointer where it is now: "hidden" when a
// screenshot taken with the pointer drawn in is the same as one without it,
// else "shown". KWin answers any caller only when started with
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.
#include <QtCore/QByteArray>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>

#include <unistd.h>

#include <cstdio>

namespace {

// The active screen's pixels, as KWin writes them into a pipe; empty if it
// refuses.
QByteArray screenshot(bool withPointer) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveScreen");
    call << QVariantMap{{"include-cursor", withPointer}, {"native-resolution", true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    close(fds[1]);  // the message holds its own copy
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    call = QDBusMessage();
    QByteArray pixels;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "kwin_cursor: %s\n", qPrintable(reply.errorMessage()));
    } else {
        char chunk[1 << 16];
        ssize_t got;
        while ((got = read(fds[0], chunk, sizeof chunk)) > 0) pixels.append(chunk, got);
    }
    close(fds[0]);
    return pixels;
}

}  // namespace

int main() {
    const QByteArray with = screenshot(true), without = screenshot(false);
    if (with.isEmpty() || without.isEmpty()) return 1;
    std::puts(with == without ? "hidden" : "shown");
    return 0;
}
