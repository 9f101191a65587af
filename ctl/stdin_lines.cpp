/*
 * Reads standard input on a detached thread and posts each line to the receiver's event loop, so
 * the handler runs there and not on the reader.
 */
#include "ctl/stdin_lines.h"

#include <QMetaObject>
#include <QPointer>

#include <iostream>
#include <string>
#include <thread>

void read_stdin_lines(QObject* receiver, std::function<void(const QString&)> handler) {
    QPointer<QObject> target(receiver);
    // Detached: it may wait on input until the program ends.
    std::thread([target, handler = std::move(handler)] {
        std::string line;
        while (std::getline(std::cin, line)) {
            // Blanks at both ends go too; a blank line arrives as an empty string.
            const QString text = QString::fromLocal8Bit(line).trimmed();
            QMetaObject::invokeMethod(
                target.data(),
                [target, handler, text] {
                    if (target) handler(text);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}
