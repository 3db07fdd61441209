/*
 * Carries a signal into the event loop through a pipe: the handler writes its number as one byte,
 * and a notifier on the read end hands that to the callback.
 */
#include "signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace quendar {

namespace {

std::array<int, 2> wake{-1, -1};
QSocketNotifier* notifier = nullptr;

// Interrupts code at any point, so it calls only the async-signal-safe write() and puts errno
// back.
void Noted(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(wake[1], &number, 1);
    errno = saved;
}

}  // namespace

void CloseOnSignals(std::function<void(int)> close) {
    // Non-blocking, so a full pipe cannot stall the handler; if no pipe opens, the signals keep
    // their earlier dispositions.
    if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier = new QSocketNotifier(wake[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [close = std::move(close)] {
        unsigned char number = 0;
        if (read(wake[0], &number, 1) == 1) close(number);
    });
    struct sigaction action {};
    action.sa_handler = Noted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, so Noted never runs before the pipe exists.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace quendar
