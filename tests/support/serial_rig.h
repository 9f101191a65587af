#pragma once
// The program's side of a real line in tests: the serial backend on the
// ports named and a link session on it, with ticks run between turns of the
// event loop, which is where Qt hands over what has arrived.

#include "link/link_session.h"
#include "link/wsc32.h"
#include "support/link_peer.h"
#include "support/wait_until.h"

#include <QCoreApplication>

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

inline std::unique_ptr<Wsc32> serial_on(const QByteArray& ports) {
    qputenv("ZK3_PORTS", ports);
    std::unique_ptr<Wsc32> sio = make_serial_wsc32();
    qunsetenv("ZK3_PORTS");
    return sio;
}

struct SerialRig {
    std::unique_ptr<Wsc32> sio;
    LinkSession link;
    Timers& timers = LinkSessionTestPeer(link).timers();
    Uart& uart = LinkSessionTestPeer(link).uart();
    Telegramme& tele = LinkSessionTestPeer(link).tele();
    std::vector<QString> versions;
    int acks = 0;

    explicit SerialRig(const QByteArray& ports) : sio(serial_on(ports)), link(*sio) {
        core_app();
        link.install_hooks({
            .hook_ack = [this](bool) { ++acks; },
            .hook_programmversion =
                [this](T_tele_programmversion& r) { versions.push_back(r.name); },
        });
    }

    void tick() { link.receive(); }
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
