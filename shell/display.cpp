#include "display.h"

#include <unistd.h>

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

#include "files.h"
#include "texts.h"

namespace quendar {

namespace {

std::function<void()> startFailed;
int startQuietStatus = -1;
std::function<int()> displayLost;
bool starting = false;  // the display is being opened
int terminal = -1;      // the real standard error meanwhile

// Qt's note on every start where XDG_RUNTIME_DIR is missing or open to
// others. The game keeps nothing there, so it is no news to a player.
bool AboutRuntimeDir(const QString& message) {
    return message.startsWith(QLatin1String("QStandardPaths: ")) &&
           message.contains(QLatin1String("runtime"));
}

// Qt's words as the X connection breaks, from the event queue or from
// Xlib's handler, just before it ends the program.
bool ConnectionBroke(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

[[noreturn]] void EndForDisplay(const std::string& line, int status) {
    if (terminal >= 0) dup2(terminal, STDERR_FILENO);
    if (starting && startQuietStatus >= 0) {
        status = startQuietStatus;
    } else {
        WriteError("quendar: " + line + '\n');
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

void Messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (ConnectionBroke(message)) {
        if (displayLost) EndForDisplay(says::LostDisplay(DisplayName()), displayLost());
        if (startFailed) startFailed();
        EndForDisplay(says::CannotOpenDisplay(DisplayName()), StatusOf(Exit::NoDisplay));
    }
    if (starting && type == QtFatalMsg) {
        // The platform could not open the display.
        if (startFailed) startFailed();
        EndForDisplay(says::CannotOpenDisplay(DisplayName()), StatusOf(Exit::NoDisplay));
    }
    // The platform's own account of a display it cannot open.
    if (starting && QByteArrayView(context.category).startsWith("qt.qpa")) return;
    if (AboutRuntimeDir(message)) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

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

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv,
                                          const std::function<void()>& failed, int quietStatus) {
    startFailed = failed;
    startQuietStatus = quietStatus;
    starting = true;
    qInstallMessageHandler(Messages);
    // What Qt and the display libraries say while the display opens goes to
    // a scratch file, shown once it is open.
    std::fflush(stderr);
    std::FILE* scratch = std::tmpfile();
    if (scratch) {
        terminal = dup(STDERR_FILENO);
        dup2(fileno(scratch), STDERR_FILENO);
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    starting = false;
    if (!scratch) return app;
    std::fflush(stderr);
    dup2(terminal, STDERR_FILENO);
    close(terminal);
    terminal = -1;
    std::rewind(scratch);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, scratch)) > 0;)
        std::fwrite(buffer, 1, n, stderr);
    std::fclose(scratch);
    return app;
}

void OnDisplayLost(std::function<int()> lost) { displayLost = std::move(lost); }

}  // namespace quendar
