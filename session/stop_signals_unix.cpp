/*
 * Turns SIGINT, SIGTERM and SIGHUP into a callback on the event loop: the handler writes a byte
 * into a pipe, and a notifier on its read end runs the callback outside signal context, where Qt
 * may be used.
 */
#include "session/stop_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
int signal_pipe[2] = {-1, -1};

// Only a byte into the pipe: the event loop does the rest.
void on_signal(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool catch_stop_signals(QObject* context, std::function<void()> on_stop) {
    if (::pipe(signal_pipe) != 0) return false;
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the draining loop ends
    // once the pipe is empty.
    for (const int fd : signal_pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals)
        if (::sigaction(signal, &action, nullptr) != 0) return false;
    auto* stop = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(stop, &QSocketNotifier::activated, context, [on_stop = std::move(on_stop)] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        on_stop();
        // With the default action back, the next signal terminates the process.
        for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
    });
    return true;
}

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}
