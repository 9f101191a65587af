#include "session/stop_signals.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstdio>

namespace {

QPointer<QObject> stop_context;
std::function<void()> stop_handler;
std::atomic<bool> stopping{false};

// Runs on a thread of its own: it only queues the stop for the event loop.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            if (stopping.exchange(true)) return FALSE;  // the second one ends the program
            if (stop_context)
                QMetaObject::invokeMethod(
                    stop_context, [] { stop_handler(); }, Qt::QueuedConnection);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool catch_stop_signals(QObject* context, std::function<void()> on_stop) {
    stop_context = context;
    stop_handler = std::move(on_stop);
    return ::SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

bool stderr_is_terminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

bool stdout_is_terminal() {
    return ::_isatty(::_fileno(stdout)) != 0;
}
