#pragma once
// What ends the program from outside: SIGINT, SIGTERM and SIGHUP, on Windows
// Ctrl+C, Ctrl+Break and closing the console. The handler only tells the
// event loop, which calls on_stop to end as the user would; a second signal
// ends the program at once.

#include <QObject>

#include <functional>

// False when they cannot be caught.
bool catch_stop_signals(QObject* context, std::function<void()> on_stop);
// Whether standard error is a terminal, where a progress line may be redrawn.
bool stderr_is_terminal();
// Whether standard output is one too: its rows then share the screen with that line.
bool stdout_is_terminal();
