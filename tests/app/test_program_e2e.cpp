// End to end: the program itself, offscreen, against zk3sim on a
// pseudo-terminal. It connects, saves a picture of its window and quits.

#include "support/wait_until.h"
#include "zk3_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts zk3sim; the path of its end of the line, empty when it did not start.
QString start_simulator(QProcess& sim, QStringList options = {}) {
    options << QStringLiteral("--xcode-interval-ms") << QStringLiteral("0");
    sim.start(QStringLiteral(ZK3SIM_PATH), options);
    if (!sim.waitForStarted(10000)) return {};
    // The simulator's first line is the path of its end of the line.
    while (!sim.canReadLine() && sim.state() == QProcess::Running) sim.waitForReadyRead(10000);
    if (!sim.canReadLine()) return {};
    return QString::fromLocal8Bit(sim.readLine().trimmed());
}

// The program offscreen, with settings of its own under config_home.
void start_program(QProcess& program, const QString& config_home, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZK3KONFIG_PATH), args);
}

// By the variables, and by the options, which win over the variables and
// over a remembered port.
TEST(ProgramEndToEnd, ConnectsToTheSimulator) {
    for (const bool by_options : {false, true}) {
        SCOPED_TRACE(by_options ? "options" : "variables");
        QProcess sim;
        const QString path = start_simulator(sim);
        ASSERT_FALSE(path.isEmpty()) << sim.readAllStandardError().toStdString();

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("window.png"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZK3_PORTS"), by_options ? elsewhere : path);
        env.insert(QStringLiteral("ZK3_SNAPSHOT"), by_options ? elsewhere : picture);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Settings of its own, never the user's; they remember a port not listed now.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ZK3")));
        QFile settings(dir.filePath(QStringLiteral("ZK3/zk3konfig.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[connection]\nport=" + elsewhere.toUtf8() + "\n");
        settings.close();
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZK3KONFIG_PATH),
                      by_options ? QStringList{QStringLiteral("--port"), path,
                                               QStringLiteral("--snapshot"), picture}
                                 : QStringList{});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(program.readAllStandardOutput(), QByteArray("  Connected\n"));
        EXPECT_TRUE(QFile::exists(picture));
        EXPECT_FALSE(QFile::exists(elsewhere));

        sim.terminate();
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_EQ(sim.exitCode(), 0);
        // The simulator heard the version request and answered it.
        const QByteArray log = sim.readAllStandardError();
        EXPECT_TRUE(log.contains("A5 81 00 35 A6")) << log.toStdString();
    }
}

// A snapshot says by its exit status whether the controller was reached and
// whether the picture was written.
TEST(ProgramEndToEnd, SnapshotExitStatusTellsTheOutcome) {
    struct Case {
        const char* name;
        bool silent;
        bool writable;
        int exit_code;
    } cases[] = {
        {"connected", false, true, 0},
        {"silent controller", true, true, 1},
        {"picture not written", false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess sim;
        const QString path = start_simulator(
            sim, c.silent ? QStringList{QStringLiteral("--silent")} : QStringList{});
        ASSERT_FALSE(path.isEmpty()) << sim.readAllStandardError().toStdString();
        QTemporaryDir dir;
        const QString picture = c.writable ? dir.filePath(QStringLiteral("window.png"))
                                           : dir.filePath(QStringLiteral("gone/window.png"));
        QProcess program;
        start_program(program, dir.path(),
                      {QStringLiteral("--port"), path, QStringLiteral("--snapshot"), picture});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), c.exit_code) << program.readAllStandardError().toStdString();
        EXPECT_EQ(QFile::exists(picture), c.writable);
        sim.terminate();
        ASSERT_TRUE(sim.waitForFinished(10000));
    }
}

// Qt's lock file of a serial port, in the first lock folder it finds.
QString lock_file_of(const QString& port) {
    QString name = port;
    name.remove(QStringLiteral("/dev/")).replace(u'/', u'_');
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp"}) {
        const QString lock = QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name;
        if (QFile::exists(lock)) return lock;
    }
    return {};
}

// SIGTERM, SIGINT and SIGHUP end the program as closing its window does:
// exit status 0, the port's lock file gone, the settings written.
TEST(ProgramEndToEnd, AStopSignalEndsItAsClosingTheWindowDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess sim;
        const QString path = start_simulator(sim);
        ASSERT_FALSE(path.isEmpty()) << sim.readAllStandardError().toStdString();
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        QProcess program;
        start_program(program, dir.path(),
                      {QStringLiteral("--port"), path, QStringLiteral("--trace"), trace});
        // Connected once the controller's version answer is in the trace.
        QString lock;
        ASSERT_TRUE(wait_until([&] {
            QFile f(trace);
            lock = lock_file_of(path);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(" RX ") && !lock.isEmpty();
        })) << program.readAllStandardError().toStdString();

        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ZK3/zk3konfig.conf"))));
        sim.terminate();
        ASSERT_TRUE(sim.waitForFinished(10000));
    }
}

// Answers on the terminal need no display: a window platform that cannot
// start would make the program fail here.
TEST(ProgramEndToEnd, AnswersOnTheTerminalWithoutADisplay) {
    struct Case {
        const char* name;
        QStringList args;
        const char* lang;
        int exit_code;
        QString out;               // how stdout begins; empty: stdout is empty
        const char* err_mentions;  // in stderr
    };
    const QString version = QStringLiteral("zk3konfig %1\nQt %2\n")
                                .arg(QStringLiteral(ZK3_VERSION), QString::fromLatin1(qVersion()));
    const Case cases[] = {
        {"version", {"--version"}, "C.UTF-8", 0, version, ""},
        {"version on a German system", {"-v"}, "de_DE.UTF-8", 0, version, ""},
        // Qt's own texts are German whatever the system's language.
        {"help", {"--help"}, "C.UTF-8", 0, "Aufruf: ", ""},
        {"help on a German system", {"-h"}, "de_DE.UTF-8", 0, "Aufruf: ", ""},
        {"unknown option",
         {"--baud", "9600"},
         "C.UTF-8",
         2,
         "",
         "zk3konfig: Unbekannte Option 'baud'."},
        {"unknown option on a German system",
         {"--baud"},
         "de_DE.UTF-8",
         2,
         "",
         "zk3konfig: Unbekannte Option 'baud'."},
        {"missing value", {"--port"}, "C.UTF-8", 2, "", "--port"},
        {"stray argument", {"/dev/ttyS0"}, "C.UTF-8", 2, "", "/dev/ttyS0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZK3KONFIG_PATH), c.args);
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), c.exit_code) << err.toStdString();
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        if (c.out.isEmpty()) {
            EXPECT_EQ(out, QString());
        } else {
            EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        }
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err_mentions))) << err.toStdString();
    }
}

// An answer that cannot be written is a failure: exit status 4 and why.
TEST(ProgramEndToEnd, AnAnswerThatCannotBeWrittenIsStatusFour) {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    for (const char* option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        QProcess program;
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QStringLiteral(ZK3KONFIG_PATH), {QString::fromLatin1(option)});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 4);
        EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()),
                  "zk3konfig: Standardausgabe: Disk voll.\n");
    }
}

// A name that is not valid UTF-8 is refused before the window opens.
TEST(ProgramEndToEnd, ANameThatIsNoTextIsRefused) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows hands Qt its arguments as UTF-16";
#else
    QTemporaryDir dir;
    QProcess program;
    program.setWorkingDirectory(dir.path());
    // Through the shell: QProcess passes only text.
    program.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --trace \"$(printf 'spur\\377.txt')\""),
         QStringLiteral(ZK3KONFIG_PATH)});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError())
                    .startsWith("zk3konfig: Der Name „spur\\xFF.txt“ ist kein gültiger Text"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
#endif
}

}  // namespace
