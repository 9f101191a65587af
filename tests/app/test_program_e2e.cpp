// End to end: the program itself, offscreen, against zk3sim on a
// pseudo-terminal. It connects, saves a picture of its window and quits.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramEndToEnd, ConnectsToTheSimulator) {
    QProcess sim;
    sim.start(QStringLiteral(ZK3SIM_PATH),
              {QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")});
    ASSERT_TRUE(sim.waitForStarted(10000));
    // The simulator's first line is the path of its end of the line.
    while (!sim.canReadLine() && sim.state() == QProcess::Running) sim.waitForReadyRead(10000);
    ASSERT_TRUE(sim.canReadLine()) << sim.readAllStandardError().toStdString();
    const QString path = QString::fromLocal8Bit(sim.readLine().trimmed());

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZK3_PORTS"), path);
    env.insert(QStringLiteral("ZK3_SNAPSHOT"), picture);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZK3KONFIG_PATH), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray("  Connected\n"));
    EXPECT_TRUE(QFile::exists(picture));

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);
    // The simulator heard the version request and answered it.
    const QByteArray log = sim.readAllStandardError();
    EXPECT_TRUE(log.contains("A5 81 00 35 A6")) << log.toStdString();
}
