// End to end: the zk3sim program on a real pseudo-terminal, reached through
// the QSerialPort backend exactly as the program reaches a controller.

#include "link/link_session.h"
#include "support/serial_rig.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Starts the zk3sim program as a child process and talks to it over a real pseudo-terminal. The
// program prints the path of its line on standard output; a SerialRig opens that path, sends
// requests and collects the answers, and the log on standard error is checked, mostly after the
// program has ended. Here time is real, so the tests wait for conditions with a time limit, and
// core_app() has to come first because QProcess and the timers need an application object.
TEST(Zk3simPty, VersionRequestThroughAPseudoTerminal) {
    core_app();
    QProcess sim;
    sim.start(QStringLiteral(ZK3SIM_PATH),
              {QStringLiteral("--version-text"), QStringLiteral("ZK3 V9.99"),
               QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")});
    // An early exit ends the wait too, so a program that fails to start is reported at once and
    // not after ten seconds.
    ASSERT_TRUE(
        wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }, 10000))
        << "no path from zk3sim";
    ASSERT_TRUE(sim.canReadLine()) << sim.readAllStandardError().toStdString();
    const QByteArray path = sim.readLine().trimmed();
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();

    SerialRig rig(path);
    Uart& uart = rig.uart;
    std::vector<QString>& versions = rig.versions;

    QTimer main_tick;
    // Fires only while an event loop runs, which here means inside wait_until(). Without it
    // nothing would read the port and no answer would reach versions.
    QObject::connect(&main_tick, &QTimer::timeout, [&] { rig.tick(); });
    main_tick.start(50);

    // Twice, closing the port in between: the line must survive the tool's close.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(uart.uart_open(0), kUartOk);
        rig.tele.sender.tele_get_programmversion();
        // versions is not cleared between rounds, so its size equals the round only if each
        // request got exactly one answer.
        ASSERT_TRUE(
            wait_until([&] { return versions.size() == static_cast<std::size_t>(round); }, 10000))
            << sim.readAllStandardError().toStdString();
        EXPECT_EQ(versions.back(), QStringLiteral("ZK3 V9.99"));
        uart.uart_close();
    }
    main_tick.stop();

    sim.terminate();
    ASSERT_TRUE(wait_until([&] { return sim.state() == QProcess::NotRunning; }, 10000));
    // terminate() sends SIGTERM. A process killed by it would count as crashed, so a normal exit
    // with code 0 shows that the program ends itself in order.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    const QString log = QString::fromLatin1(sim.readAllStandardError());
    // Start, type 81, length 0 and two CRC bytes. The answer below has type 05 and length 09,
    // followed by the nine characters of "ZK3 V9.99"; its CRC is left out of the comparison.
    EXPECT_TRUE(log.contains(QStringLiteral("<- A5 81 00 35 A6"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("-> A5 05 09 5A 4B 33 20 56 39 2E 39 39")))
        << log.toStdString();
}

namespace {

// zk3sim started with these options; the path it prints first is returned.
QByteArray start_sim(QProcess& sim, const QStringList& options) {
    sim.start(QStringLiteral(ZK3SIM_PATH), options);
    // Returns an empty path on a timeout, and readLine() gives the same after an early exit, so
    // callers need only check for "/dev/".
    if (!wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; },
                    10000))
        return {};
    return sim.readLine().trimmed();
}

QString stop_sim(QProcess& sim) {
    sim.terminate();
    wait_until([&] { return sim.state() == QProcess::NotRunning; }, 10000);
    // Read after the end, so the closing counters are included. Output that a test has already
    // read is gone from here.
    return QString::fromLatin1(sim.readAllStandardError());
}

}  // namespace

TEST(Zk3simPty, UnplugsItsLineAndPlugsInANewOneBehindTheLink) {
    core_app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("zk3"));
    QProcess sim;
    // The line is unplugged one second after the start and comes back 500 ms later, so the first
    // open and version request must fit into that second.
    const QByteArray first = start_sim(
        sim, {QStringLiteral("--link"), link, QStringLiteral("--unplug-after-ms"),
              QStringLiteral("1000"), QStringLiteral("--replug-after-ms"), QStringLiteral("500"),
              QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")});
    ASSERT_TRUE(first.startsWith("/dev/")) << sim.readAllStandardError().toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QString::fromLatin1(first));

    // Opens the link and not the path behind it, so the same rig reaches the new pseudo-terminal
    // after the replug.
    SerialRig tool(link.toLocal8Bit());
    ASSERT_EQ(tool.uart.uart_open(0), kUartOk);
    ASSERT_TRUE(tool.ask_version());

    // Unplugged: the open port fails and the device is gone.
    ASSERT_TRUE(tool.run_until([&] { return tool.uart.uart_lost(); }));
    // The link goes away with the line, and opening it must fail. These checks have to run within
    // the 500 ms before the new line appears.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(tool.uart.uart_open(0), kUartOpenFailed);

    // Plugged in again: the link leads to the new line, which answers.
    ASSERT_TRUE(wait_until([&] { return sim.canReadLine(); }, 10000));
    // After the replug the program prints the new path as a further line. It is not compared with
    // the first, because the system may give out the same number again.
    const QByteArray second = sim.readLine().trimmed();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QString::fromLatin1(second));
    ASSERT_EQ(tool.uart.uart_open(0), kUartOk);
    ASSERT_TRUE(tool.ask_version());
    EXPECT_EQ(tool.versions.back(), QStringLiteral("ZK3 V1.07"));
    tool.uart.uart_close();

    const QString log = stop_sim(sim);
    EXPECT_TRUE(log.contains(QStringLiteral("unplugged"))) << log.toStdString();
    // One request on each line: the counters run on across the unplugging. "5:2" stands for two
    // intact frames of type 5, the version answer.
    EXPECT_TRUE(log.contains(QStringLiteral("zk3sim: requests 2,"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("intact frames by type: 5:2\n"))) << log.toStdString();
    // exists() follows a link and would miss one whose target is gone, so isSymLink() is asked as
    // well.
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink()) << "link left behind";
}

TEST(Zk3simPty, NoiseWithStartBytesIsSentAndCounted) {
    core_app();
    QProcess sim;
    const QByteArray path =
        start_sim(sim, {QStringLiteral("--noise-start-bytes"),
                        QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")});
    ASSERT_TRUE(path.startsWith("/dev/"));
    SerialRig tool(path);
    ASSERT_EQ(tool.uart.uart_open(0), kUartOk);
    // The noise may swallow an answer: ask until one gets through.
    for (int i = 0; i < 20 && tool.versions.empty(); ++i) {
        tool.tele.sender.tele_get_programmversion();
        tool.run_until([&] { return !tool.versions.empty(); }, 300);
    }
    tool.uart.uart_close();
    const QString log = stop_sim(sim);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("noise bytes (\\d+)")).match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 0);
}

TEST(Zk3simOptions, BadLineOptionsAreRefused) {
    core_app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An ordinary file that --link and --control must refuse to replace; the last check makes sure
    // it is still there.
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The values lie just past a limit where there is one: 256 characters do not fit a one-byte
    // length, and "€" has no place in Latin-1. The last case has two mistakes and fixes which one
    // is reported: --control comes before the unplug time.
    struct Case {
        const char* name;
        QStringList options;
        const char* message;
    } cases[] = {
        {"replug without unplug",
         {QStringLiteral("--replug-after-ms"), QStringLiteral("100")},
         "--replug-after-ms needs --unplug-after-ms"},
        {"negative time",
         {QStringLiteral("--unplug-after-ms"), QStringLiteral("-5")},
         "--unplug-after-ms takes a whole number"},
        {"link over a plain file", {QStringLiteral("--link"), file}, "is not a symbolic link"},
        {"control over a plain file",
         {QStringLiteral("--control"), file},
         "exists and is not a FIFO"},
        {"version text too long",
         {QStringLiteral("--version-text"), QString(256, u'x')},
         "--version-text must be at most 255 Latin-1 characters"},
        {"version text not Latin-1",
         {QStringLiteral("--version-text"), QStringLiteral("ZK3 €")},
         "--version-text must be at most 255 Latin-1 characters"},
        {"error code out of range",
         {QStringLiteral("--error-code"), QStringLiteral("256")},
         "--error-code takes a whole number from 0 to 255"},
        {"share over one",
         {QStringLiteral("--corrupt"), QStringLiteral("1.5")},
         "--corrupt takes a share from 0 to 1"},
        {"link without a path", {QStringLiteral("--link"), QString()}, "--link needs a path"},
        {"control before the unplug time",
         {QStringLiteral("--control"), QString(), QStringLiteral("--unplug-after-ms"),
          QStringLiteral("-5")},
         "--control needs a path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess sim;
        sim.start(QStringLiteral(ZK3SIM_PATH), c.options);
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_EQ(sim.exitCode(), 2);
        // Nothing may appear on standard output, since a caller would read it as the path of the
        // line.
        EXPECT_TRUE(sim.readAllStandardOutput().isEmpty());
        const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.message))) << err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink()) << "file replaced";
}

TEST(Zk3simPty, TheControlFifoHoldsTheReadingsTheToolAsksFor) {
    core_app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("wetter"));
    QProcess sim;
    const QByteArray path =
        start_sim(sim, {QStringLiteral("--control"), fifo, QStringLiteral("--xcode-interval-ms"),
                        QStringLiteral("0")});
    ASSERT_TRUE(path.startsWith("/dev/")) << sim.readAllStandardError().toStdString();

    QFile control(fifo);
    // Opening a FIFO for writing blocks until someone reads it, so this has to come after the
    // program has printed its path. Unbuffered, the lines leave at once.
    ASSERT_TRUE(control.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    control.write("wind 77\nsun W 5\nrain 1\nhail 3\n");
    QString log;
    // Each read empties the error output, so the pieces are collected in log. The refused line was
    // written last; once it is logged, the three before it have been handled and the sensor
    // request cannot overtake them.
    ASSERT_TRUE(wait_until([&] {
        log += QString::fromLatin1(sim.readAllStandardError());
        return log.contains(QStringLiteral("refused hail 3"));
    }));
    EXPECT_TRUE(log.contains(QStringLiteral("zk3sim: control: wind 77\n"))) << log.toStdString();

    SerialRig tool(path);
    std::vector<T_tele_get_sensorstatus> states;
    tool.link.install_hooks(
        {.hook_send_sensorstatus = [&](T_tele_get_sensorstatus& r) { states.push_back(r); }});
    ASSERT_EQ(tool.uart.uart_open(0), kUartOk);
    tool.tele.sender.tele_get_sensorstatus();
    ASSERT_TRUE(tool.run_until([&] { return !states.empty(); }));
    EXPECT_EQ(states[0].Data[1], 77);
    EXPECT_EQ(states[0].Data[5], 5);
    // Rain is bit 7, so the byte is at least 0x80 whatever the other bits hold.
    EXPECT_GE(states[0].Data[6], 0x80);
    tool.uart.uart_close();
    control.close();

    stop_sim(sim);
    EXPECT_FALSE(QFileInfo::exists(fifo)) << "the FIFO it made is left behind";
}
