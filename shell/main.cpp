// Quendar on Linux: reads the command line, opens the display and the
// game's window, and ends with the session's status.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"
#include "desktops.h"
#include "display.h"
#include "files.h"
#include "game_window.h"
#include "layout.h"
#include "session.h"
#include "signals.h"
#include "texts.h"
#include "wayland_exit.h"

namespace {

using quendar::CommandLine;
using quendar::Exit;
using quendar::StatusOf;

int Say(std::FILE* stream, const std::string& text, int status) {
    std::fwrite(text.data(), 1, text.size(), stream);
    if (std::fflush(stream) != 0 && status == 0) return StatusOf(Exit::WriteFailed);
    return status;
}

// Refuses a file the desktop handed over: in a box as well when there is no
// terminal to read the line in.
int Refuse(const CommandLine& line, const quendar::Opened& opened, int& argc, char** argv) {
    Say(stderr, "quendar: " + opened.message + '\n', 0);
    if (line.fromDesktop && !isatty(STDERR_FILENO)) {
        const auto app = quendar::OpenDisplay(argc, argv, [] {}, opened.status);
        QMessageBox::critical(nullptr, quendar::ToQString(quendar::kWindowLayout.ApplicationTitle),
                              quendar::ToQString(opened.message));
    }
    return opened.status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Past a file-size limit the recording's write fails, trimmed and told; not a kill.
    std::signal(SIGXFSZ, SIG_IGN);
    using Do = CommandLine::Do;
    const CommandLine line = quendar::ReadCommandLine(quendar::Program::Game, quendar::System::Posix,
                                                      quendar::Arguments(argc, argv));
    switch (line.what) {
        case Do::Help:
            return Say(stdout,
                       quendar::HelpText(quendar::Program::Game, quendar::System::Posix,
                                         quendar::HelpLayout::Terminal),
                       0);
        case Do::Version: return Say(stdout, quendar::VersionText("quendar"), 0);
        case Do::Refuse:
            return Say(stderr, "quendar: " + line.text + '\n', StatusOf(Exit::BadInput));
        default: break;
    }
    // The game takes nothing from the command line for Qt, its own options
    // included.
    int qtArgc = argc > 0 ? 1 : 0;
    quendar::Opened opened = quendar::Open(line);
    if (opened.status != 0) return Refuse(line, opened, qtArgc, argv);

    // The pictures are pixel art: a whole scale factor keeps every picture
    // pixel a square block of device pixels. 1.5 becomes 2, 1.25 becomes 1.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // On X11, Qt hands each frame to the server through shared memory and
    // waits for it; the game's frames are small, and sending them over the
    // connection instead costs a resting game about half the CPU.
    qputenv("QT_XCB_NO_MITSHM", "1");
    quendar::PreferXWaylandOnGnome();
    const bool recording = opened.recording.kind == quendar::Recording::Kind::Write;
    const std::string file = opened.recording.file;
    // A recording that could not record anything leaves no file behind.
    const auto app = quendar::OpenDisplay(qtArgc, argv, [&] {
        if (recording) quendar::RemoveFile(file);
    });
    // The name the desktop groups the program's windows by.
    QApplication::setApplicationName(quendar::ToQString(quendar::kWindowLayout.ApplicationTitle));
    // The launcher's file name without ".desktop", which Wayland takes as the
    // application id.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENDAR_APP_ID));
    QApplication::setWindowIcon(quendar::GameIcon());
    quendar::ShowPointerOverQtFrames();

    int status = 0;
    {
        quendar::GameWindow window(std::move(opened.recording));
        quendar::OnDisplayLost([&window] {
            const int closed = window.finish();
            return closed == StatusOf(Exit::WriteFailed) ? closed : StatusOf(Exit::NoDisplay);
        });
        quendar::CloseOnSignals([&window](int signal) { QCoreApplication::exit(window.finish(signal)); });
        quendar::AnnounceDesktopFile(window);
        window.show();
        status = QApplication::exec();
        status = window.finish();
    }
    quendar::EndOnWayland(status);
    return status;
}
