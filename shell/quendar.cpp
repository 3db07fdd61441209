// Quendar: starts the application and opens the game's window.
#include <QApplication>
#include <QIcon>

#include "command_line.h"
#include "element_view.h"
#include "game_window.h"
#include "layout.h"

int main(int argc, char* argv[]) {
    if (const auto status = quendar::HandleCommandLine(argc, argv)) return *status;

    // The pictures are pixel art: a whole scale factor keeps every picture
    // pixel a square block of device pixels. 1.5 becomes 2, 1.25 becomes 1.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // On X11, Qt hands each frame to the server through shared memory and
    // waits for it; the game's frames are small, and sending them over the
    // connection instead costs a resting game about half the CPU.
    qputenv("QT_XCB_NO_MITSHM", "1");
#endif
    // The game takes nothing from the command line, Qt's own options included.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    // The name the desktop groups the program's windows by.
    QApplication::setApplicationName(quendar::ToQString(quendar::kWindowLayout.ApplicationTitle));
    // The launcher's file name without ".desktop", which Wayland takes as the
    // application id.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENDAR_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quendar.xpm")));

    quendar::GameWindow window;
    window.show();
    return QApplication::exec();
}
