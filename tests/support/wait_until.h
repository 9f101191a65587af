#pragma once
// Runs the event loop until a condition holds or the deadline passes: for
// tests on real lines and processes, where Qt hands over what has arrived.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

inline bool wait_until(const std::function<bool()>& done, int deadline_ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so that a wait for events never outlasts a tick by much
    wake.start(10);
    while (!done()) {
        if (clock.elapsed() > deadline_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
