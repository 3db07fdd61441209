// Quendar: starts the application and opens the game's window.
#include <QApplication>
#include <QIcon>

#include "game_window.h"
#include "layout.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The name the desktop groups the program's windows by.
    QApplication::setApplicationName(
        QString::fromUtf8(quendar::kWindowLayout.ApplicationTitle.data(),
                          quendar::kWindowLayout.ApplicationTitle.size()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quendar.xpm")));

    quendar::GameWindow window;
    window.show();
    return QApplication::exec();
}
