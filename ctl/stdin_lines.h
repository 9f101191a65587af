#pragma once
// Lines typed on standard input, handed to the event loop one by one. A
// thread of its own waits for them, since a console's input cannot be
// watched by the event loop on every system; it only posts what it read.

#include <QObject>
#include <QString>

#include <functional>

// Starts reading; each line (without its end) reaches handler on the thread
// of receiver. The reader ends with the input.
void read_stdin_lines(QObject* receiver, std::function<void(const QString&)> handler);
