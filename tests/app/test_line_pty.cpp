// The running window against zk3sim when the line fails: unplugged and
// plugged in again, a stale answer on a silent port, a corrupting line.

#include "diag/ui/sensor_page.h"
#include "form_fixture.h"
#include "link/link_figures.h"
#include "support/pty_line.h"
#include "support/serial_rig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// zk3sim with these options; its first line names its line.
QByteArray start_sim(QProcess& sim, const QStringList& options) {
    sim.start(QStringLiteral(ZK3SIM_PATH), options);
    if (!wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }))
        return {};
    return sim.readLine().trimmed();
}

// The window on the serial backend over these ports, shown, with its own timer.
struct RunningForm {
    std::unique_ptr<Wsc32> sio;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> form;

    explicit RunningForm(const QByteArray& ports) {
        qputenv("ZK3_PORTS", ports);
        sio = make_serial_wsc32();
        qunsetenv("ZK3_PORTS");
        form = std::make_unique<TFormMain>(*sio, dialogs);
        form->show();
    }
    QString state() const { return peer(form).connection_label()->text(); }
    bool connected() const { return state() == QStringLiteral("  Connected"); }
};

}  // namespace

TEST(LineOnPty, UnpluggedAndPluggedInAgainTheWindowFollowsTheLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("zk3"));
    QProcess sim;
    ASSERT_FALSE(start_sim(sim, {QStringLiteral("--link"), link,
                                 QStringLiteral("--unplug-after-ms"), QStringLiteral("2500"),
                                 QStringLiteral("--replug-after-ms"), QStringLiteral("3000"),
                                 QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")})
                     .isEmpty());
    RunningForm w(QFile::encodeName(link));
    ASSERT_TRUE(wait_until([&] { return w.connected(); }));

    QElapsedTimer since;
    QByteArray log;
    ASSERT_TRUE(wait_until([&] {
        log += sim.readAllStandardError();
        return log.contains("unplugged");
    }));
    since.start();
    ASSERT_TRUE(wait_until([&] { return w.state() == QStringLiteral("Verbindung unterbrochen"); }));
    EXPECT_LT(since.elapsed(), 1000);
    // ZK3_OUTAGE_SNAPSHOT=<file.png>: the picture of the outage in the documentation.
    if (const QString snapshot = qEnvironmentVariable("ZK3_OUTAGE_SNAPSHOT"); !snapshot.isEmpty()) {
        wait_until([] { return false; }, 1200);
        w.form->grab().save(snapshot);
    }

    ASSERT_TRUE(wait_until([&] { return sim.canReadLine(); }));  // the new line's path
    since.restart();
    ASSERT_TRUE(wait_until([&] { return w.connected(); }));
    EXPECT_LT(since.elapsed(), 2000);
    const QStringList pane = pane_lines(peer(w.form).MemoEmpfang());
    EXPECT_EQ(pane.filter(QStringLiteral("Verbindung unterbrochen: COM1 (")).size(), 1);
    EXPECT_EQ(pane.filter(QStringLiteral("Verbindung wiederhergestellt: COM1 (")).size(), 1);
    w.form.reset();
    sim.terminate();
    sim.waitForFinished(10000);
}

// A version answer left on a silent port before the search opened it must
// not stop the search there.
TEST(LineOnPty, AStaleAnswerOnASilentPortDoesNotStopTheSearch) {
    PtyLine silent;
    ASSERT_TRUE(silent.ok());
    const Bytes stale = frame(5, latin1("ZK3 stale"));
    ASSERT_TRUE(silent.send(stale));
    ASSERT_TRUE(wait_until([&] { return silent.waiting() >= static_cast<int>(stale.size()); }));
    QProcess sim;
    const QByteArray controller =
        start_sim(sim, {QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")});
    ASSERT_FALSE(controller.isEmpty());

    RunningForm w(QByteArray::fromStdString(silent.path()) + ':' + controller);
    ASSERT_TRUE(wait_until([&] { return w.connected(); }));
    EXPECT_EQ(peer(w.form).port_label()->text(), "COM2");
    EXPECT_EQ(silent.take_sent(), kVersionRequest) << "asked once, then left";
    w.form.reset();
    sim.terminate();
    sim.waitForFinished(10000);
}

// The figures shown match what the simulator did: ZK3_LINE_RUN_S sets the
// length of the run (5 s unless set).
TEST(LineOnPty, FiguresOfACorruptingLineMatchTheSimulator) {
    const int seconds = qEnvironmentVariableIsSet("ZK3_LINE_RUN_S")
                            ? qEnvironmentVariableIntValue("ZK3_LINE_RUN_S")
                            : 5;
    QTemporaryDir dir;
    QProcess sim;
    const QByteArray line =
        start_sim(sim, {QStringLiteral("--corrupt"), QStringLiteral("0.2"),
                        QStringLiteral("--xcode-interval-ms"), QStringLiteral("0"),
                        QStringLiteral("--seed"), QStringLiteral("9")});
    RunningForm w(line);
    // With this seed the first answer, to the search, comes through.
    ASSERT_TRUE(wait_until([&] { return peer(w.form).connection().done(); }));
    ASSERT_TRUE(w.connected());
    auto& sp = *peer(w.form).sensor_page();
    sp.Edit_AInt->setText(QStringLiteral("1"));
    w.dialogs.answers.push_back(dir.filePath(QStringLiteral("dauer.csv")));
    sp.bt_ZK3_DT->click();
    wait_until([] { return false; }, seconds * 1000);
    sp.bt_ZK3_DT->click();
    wait_until([] { return false; }, 1500);  // the last answers and misses settle
    const LinkCounts shown = peer(w.form).link().figures().counts();
    const QString text = w.form->findChild<QLabel*>(QStringLiteral("LinkStatusText"))->text();
    w.form.reset();
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    const QString log = QString::fromLatin1(sim.readAllStandardError());
    auto figure = [&](const char* name) {
        const auto m =
            QRegularExpression(QString::fromLatin1(name) + QStringLiteral(" (\\d+)")).match(log);
        return m.hasMatch() ? m.captured(1).toULongLong() : ~0ull;
    };
    std::printf("shown: %s\nsimulator: %s\n", qPrintable(text), qPrintable(log.section('\n', -4)));
    EXPECT_EQ(shown.requests, figure("requests"));
    EXPECT_EQ(shown.crc_wrong, figure("corrupted"));
    EXPECT_EQ(shown.answers, figure("intact"));
    EXPECT_EQ(shown.unanswered, shown.crc_wrong);
    EXPECT_EQ(shown.cut_off + shown.too_short + shown.discarded_bytes, 0u);
}
