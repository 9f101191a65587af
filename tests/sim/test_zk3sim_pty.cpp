// End to end: the zk3sim program on a real pseudo-terminal, reached through
// the QSerialPort backend exactly as the program reaches a controller.

#include "telegramme.h"
#include "wsc32.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "sim_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until the condition holds or the deadline passes.
bool wait_until(const std::function<bool()>& done, int deadline_ms) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so that the wait below never outlasts the deadline by much
    wake.start(10);
    while (!done()) {
        if (clock.elapsed() > deadline_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace

TEST(Zk3simPty, VersionRequestThroughAPseudoTerminal) {
    app();
    QProcess sim;
    sim.start(QStringLiteral(ZK3SIM_PATH),
              {QStringLiteral("--version-text"), QStringLiteral("ZK3 V9.99"),
               QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")});
    ASSERT_TRUE(
        wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }, 10000))
        << "no path from zk3sim";
    ASSERT_TRUE(sim.canReadLine()) << sim.readAllStandardError().toStdString();
    const QByteArray path = sim.readLine().trimmed();
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();

    qputenv("ZK3_PORTS", path);
    std::unique_ptr<Wsc32> sio = make_serial_wsc32();
    qunsetenv("ZK3_PORTS");
    Timers timers;
    Uart uart(*sio, timers);
    Telegramme tele(uart, timers);
    std::vector<QString> versions;
    tele.hooks.hook_programmversion = [&](T_tele_programmversion& r) {
        versions.push_back(r.name);
    };

    QTimer main_tick;
    QObject::connect(&main_tick, &QTimer::timeout, [&] {
        timers.count_down_timers();
        tele.receive_telegrams();
    });
    main_tick.start(50);

    // Twice, closing the port in between: the line must survive the tool's close.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(uart.uart_open(0), UART_OK);
        tele.sender.tele_get_programmversion();
        ASSERT_TRUE(
            wait_until([&] { return versions.size() == static_cast<std::size_t>(round); }, 10000))
            << sim.readAllStandardError().toStdString();
        EXPECT_EQ(versions.back(), QStringLiteral("ZK3 V9.99"));
        uart.uart_close();
    }
    main_tick.stop();

    sim.terminate();
    ASSERT_TRUE(wait_until([&] { return sim.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    const QString log = QString::fromLatin1(sim.readAllStandardError());
    EXPECT_TRUE(log.contains(QStringLiteral("<- A5 81 00 35 A6"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("-> A5 05 09 5A 4B 33 20 56 39 2E 39 39")))
        << log.toStdString();
}
