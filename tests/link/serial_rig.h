#pragma once
// The program's side of a real line in tests: the serial backend on the
// ports named, a port, timers and receiver, with ticks run between turns of
// the event loop, which is where Qt hands over what has arrived.

#include "link/telegramme.h"
#include "link/wsc32.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

inline QCoreApplication& core_app() {
    static int argc = 1;
    static char name[] = "serial_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until the condition holds or the deadline passes.
inline bool wait_until(const std::function<bool()>& done, int deadline_ms = 10000) {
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

inline std::unique_ptr<Wsc32> serial_on(const QByteArray& ports) {
    qputenv("ZK3_PORTS", ports);
    std::unique_ptr<Wsc32> sio = make_serial_wsc32();
    qunsetenv("ZK3_PORTS");
    return sio;
}

struct SerialRig {
    std::unique_ptr<Wsc32> sio;
    Timers timers;
    Uart uart;
    Telegramme tele{uart, timers};
    std::vector<QString> versions;
    int acks = 0;

    explicit SerialRig(const QByteArray& ports) : sio(serial_on(ports)), uart(*sio, timers) {
        core_app();
        tele.install_hooks({
            .hook_ack = [this](bool) { ++acks; },
            .hook_programmversion =
                [this](T_tele_programmversion& r) { versions.push_back(r.name); },
        });
    }

    void tick() {
        timers.count_down_timers();
        tele.receive_telegrams();
    }
    bool run_until(const std::function<bool()>& done, int deadline_ms = 10000) {
        return wait_until(
            [&] {
                tick();
                return done();
            },
            deadline_ms);
    }
    bool ask_version(int deadline_ms = 5000) {
        const std::size_t before = versions.size();
        tele.sender.tele_get_programmversion();
        return run_until([&] { return versions.size() > before; }, deadline_ms);
    }
};
