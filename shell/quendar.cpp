// Quendar: starts the application and opens the game's window.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <unistd.h>

#include "command_line.h"
#include "game_window.h"
#include "layout.h"
#include "wayland_exit.h"

namespace {

// Qt's note on every start where XDG_RUNTIME_DIR is missing or open to
// others. The game keeps nothing there, so it is no news to a player.
bool AboutRuntimeDir(const QString& message) {
    return message.startsWith(QLatin1String("QStandardPaths: ")) &&
           message.contains(QLatin1String("runtime"));
}

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (AboutRuntimeDir(message)) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The display the platform was to open, as the player would name it.
std::string DisplayName() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool wayland = platform.startsWith("wayland") ||
                         (platform.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    if (wayland) {
        const QByteArray name = qgetenv("WAYLAND_DISPLAY");
        return "the Wayland display \"" + (name.isEmpty() ? "wayland-0" : name).toStdString() + '"';
    }
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return "the display of platform \"" + platform.toStdString() + '"';
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) return "a display: DISPLAY is not set";
    return "the X display \"" + name.toStdString() + '"';
}

// While Qt opens the display: its messages and the display libraries' own
// go to a scratch file, shown once the display is open. If it cannot be
// opened Qt would abort with advice to reinstall; instead the player gets one
// plain line and status 1.
class StartupGuard {
public:
    StartupGuard() {
        qInstallMessageHandler(OnMessage);
        std::fflush(stderr);
        scratch_ = std::tmpfile();
        if (scratch_) {
            terminal_ = dup(STDERR_FILENO);
            dup2(fileno(scratch_), STDERR_FILENO);
        }
    }
    StartupGuard(const StartupGuard&) = delete;
    StartupGuard& operator=(const StartupGuard&) = delete;

    // The display is open: what was said meanwhile goes out after all.
    ~StartupGuard() {
        qInstallMessageHandler(QuietMessages);
        if (!scratch_) return;
        std::fflush(stderr);
        dup2(terminal_, STDERR_FILENO);
        close(terminal_);
        terminal_ = -1;
        std::rewind(scratch_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, scratch_)) > 0;)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(scratch_);
    }

private:
    static void OnMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
        if (type != QtFatalMsg) {
            // The platform's own account of a display it cannot open.
            if (!QByteArrayView(context.category).startsWith("qt.qpa")) QuietMessages(type, context, message);
            return;
        }
        if (terminal_ >= 0) dup2(terminal_, STDERR_FILENO);
        std::fprintf(stderr,
                     "quendar: cannot open %s; run it on a desktop, or without one under a "
                     "virtual display: xvfb-run -a quendar\n",
                     DisplayName().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }

    static inline int terminal_ = -1;  // the real standard error while starting
    std::FILE* scratch_ = nullptr;
};

}  // namespace

int main(int argc, char* argv[]) {
    auto read = quendar::HandleCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    quendar::Options& options = std::get<quendar::Options>(read);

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
    auto guard = std::make_optional<StartupGuard>();
    QApplication app(qtArgc, argv);
    guard.reset();
    // The name the desktop groups the program's windows by.
    QApplication::setApplicationName(quendar::ToQString(quendar::kWindowLayout.ApplicationTitle));
    // The launcher's file name without ".desktop", which Wayland takes as the
    // application id.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENDAR_APP_ID));
    QApplication::setWindowIcon(quendar::GameIcon());

    int status = 0;
    {
        quendar::Session session;
        session.recordTo = options.recordTo;
        if (options.play) session.play = std::move(options.recording);
        session.file = QString::fromStdString(options.file);
        quendar::GameWindow window(std::move(session));
        window.show();
        status = QApplication::exec();
        window.finishRecording();
        if (status == 0) status = window.status();
    }
    if (options.recordTo && std::fclose(options.recordTo) != 0 && status == 0) {
        std::fprintf(stderr, "quendar: cannot write the recording '%s': %s\n",
                     options.file.c_str(), std::strerror(errno));
        status = 1;
    }
    quendar::EndOnWayland(status);
    return status;
}
