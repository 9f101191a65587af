// End to end: the zk3ctl program against zk3sim on a pseudo-terminal.

#include "link/wsc32.h"
#include "support/wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// Starts the real zk3ctl program against a zk3sim process and checks exit status, standard output
// and standard error as a user or script would see them. A fixture test first calls start_sim,
// which reads the terminal's path from the simulator's first line into line; ctl then passes that
// path as --port. Tests that need a signal, a live dialogue or an unusual argument drive a
// QProcess of their own. The simulator keeps running between the commands of one test, so a
// configuration sent by one is read by the next.
struct Ran {
    // Stays -1 when the program did not finish in time or crashed, so it cannot be mistaken for
    // one of the statuses 0 to 4 expected here.
    int code = -1;
    QString out;
    QString err;
};

class Zk3ctlPty : public ::testing::Test {
  protected:
    QProcess sim;
    QString line;
    QTemporaryDir dir;

    // The test's options come after the default interval, which lets a test give
    // --xcode-interval-ms again, as MonitorForASecond does.
    void start_sim(const QStringList& options = {}) {
        sim.start(
            QStringLiteral(ZK3SIM_PATH),
            QStringList{QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")} + options);
        // An early exit ends the wait too, so a simulator that cannot start fails at once, and the
        // check below then shows its error text.
        ASSERT_TRUE(
            wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }));
        line = QString::fromLocal8Bit(sim.readLine().trimmed());
        ASSERT_TRUE(line.startsWith("/dev/")) << sim.readAllStandardError().toStdString();
    }
    void TearDown() override {
        // A test that was skipped before start_sim has no process to stop.
        if (sim.state() == QProcess::NotRunning) return;
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // input: what goes to its standard input, which is then closed; out_file:
    // where standard output goes (empty: read back).
    Ran ctl(const QStringList& words, const QByteArray& input = {},
            const QString& out_file = {}) const {
        QProcess p;
        // With a file set, QProcess captures no standard output and out stays empty; standard
        // error is still read back.
        if (!out_file.isEmpty()) p.setStandardOutputFile(out_file);
        p.start(QStringLiteral(ZK3CTL_PATH), QStringList{QStringLiteral("--port"), line} + words);
        p.write(input);
        // Closes the channel once the input is written. Without this end of input a batch read
        // from "-" would wait for more lines.
        p.closeWriteChannel();
        Ran r;
        // After 30 s the empty Ran with code -1 is returned, and the QProcess destructor kills the
        // program.
        if (!p.waitForFinished(30000)) return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

}  // namespace

TEST_F(Zk3ctlPty, ShortCommandsAgainstTheSimulator) {
    // A version text and an error code other than the defaults show that the answers come from the
    // controller and not from constants in zk3ctl.
    start_sim({QStringLiteral("--version-text"), QStringLiteral("ZK3 V9.99"),
               QStringLiteral("--error-code"), QStringLiteral("2")});
    const Ran version = ctl({"version"});
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "ZK3 V9.99\n");
    EXPECT_EQ(version.err, "");

    EXPECT_EQ(ctl({"error-memory"}).out, "Code 2: Windfahnen Fehler\n");

    const Ran status = ctl({"status", "--json"});
    EXPECT_EQ(status.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(status.out.toUtf8()).object();
    EXPECT_TRUE(o["wind_speed"].isDouble()) << status.out.toStdString();
    EXPECT_TRUE(o["rain"].isBool());

    // Read it, send it back with a check, compare; then change one value.
    const QString file = path("anlage.txt");
    const Ran read = ctl({"read-konfig", file});
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    // The file exists by now, so reading onto it again ends with status 4. The steps below go on
    // using what the first read wrote.
    EXPECT_EQ(ctl({"read-konfig", file}).code, 4);
    const Ran sent = ctl({"send-konfig", file, "--verify"});
    EXPECT_EQ(sent.code, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, "Konfiguration im ZK3 geprüft: identisch.\n");
    EXPECT_EQ(ctl({"compare", file}).out, "Keine Unterschiede.\n");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Trimming removes the line end first, which would otherwise stick to the last field and end
    // up in the middle of the rebuilt text.
    QList<QByteArray> fields = f.readAll().trimmed().split(';');
    f.close();
    ASSERT_EQ(fields.size(), 96);
    // Index 41 is field 42, SW_NO, the name the comparison has to start its output with.
    fields[41] = "99";
    const QString changed = path("geaendert.txt");
    QFile g(changed);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(fields.join(';') + "\r\n");
    // Closed before zk3ctl runs, so that the buffered bytes are in the file when the other process
    // opens it.
    g.close();
    const Ran compare = ctl({"compare", changed});
    // Status 1 means that the comparison worked and found differences; failures have 2 and above.
    EXPECT_EQ(compare.code, 1);
    EXPECT_TRUE(compare.out.startsWith("SW_NO")) << compare.out.toStdString();

    const Ran usage = ctl({"flash"});
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(usage.err.contains("Unbekannter Befehl: flash"));
    EXPECT_EQ(usage.out, "");
}

TEST_F(Zk3ctlPty, AtTheLinesPaceEveryExchangeStillCompletes) {
    start_sim({QStringLiteral("--line-rate")});
    EXPECT_EQ(ctl({"version"}).out, "ZK3 V1.07\n");
    EXPECT_EQ(ctl({"status"}).code, 0);
    const QString file = path("anlage.txt");
    const Ran read = ctl({"read-konfig", file});
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    // Sending with --verify moves the block in both directions, the longest exchange of this test,
    // and none of its waits may run out at the slower pace.
    const Ran sent = ctl({"send-konfig", file, "--verify"});
    EXPECT_EQ(sent.code, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, "Konfiguration im ZK3 geprüft: identisch.\n");
}

TEST_F(Zk3ctlPty, ABatchFromStandardInputOnOneConnection) {
    start_sim();
    const QString file = path("anlage.txt");
    // The batch needs a valid file, so this separate run fetches one first.
    ASSERT_EQ(ctl({"read-konfig", file}).code, 0);
    const QByteArray lines = "version\nsend-konfig " + file.toUtf8() + " --verify\nstatus\n";
    const Ran done = ctl({"--json", "batch", "-"}, lines);
    EXPECT_EQ(done.code, 0) << done.err.toStdString();
    const QStringList objects = done.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(objects.size(), 3) << done.out.toStdString();
    const QJsonObject sent = QJsonDocument::fromJson(objects[1].toUtf8()).object();
    EXPECT_EQ(sent["line"].toInt(), 2);
    EXPECT_TRUE(sent["verified"].toBool());
    EXPECT_TRUE(sent["identical"].toBool());
    EXPECT_TRUE(QJsonDocument::fromJson(objects[2].toUtf8()).object()["wind_speed"].isDouble());

    const Ran stopped =
        ctl({"batch", "-"}, "version\ncompare " + path("fehlt.txt").toUtf8() + "\nstatus\n");
    EXPECT_EQ(stopped.code, 4);
    // The first command's output stays, and the status command after the failure prints nothing
    // because it is not run.
    EXPECT_EQ(stopped.out, "ZK3 V1.07\n");
    EXPECT_EQ(stopped.err, "zk3ctl: file: " + path("fehlt.txt") + ": Datei nicht gefunden.\n");
}

// A result that cannot be written is a failure, not a success: status 4.
TEST_F(Zk3ctlPty, AResultThatCannotBeWrittenIsStatusFour) {
    // Writing to /dev/full fails with ENOSPC, the same as on a full disk. Systems without that
    // device skip the test.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    start_sim();
    // Covers a JSON result, plain text, the message of a command whose real result goes to a file,
    // and --version.
    const QList<QStringList> commands = {
        {"--json", "status"}, {"version"}, {"read-konfig", path("anlage.txt")}, {"--version"}};
    for (const QStringList& words : commands) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const Ran r = ctl(words, {}, QStringLiteral("/dev/full"));
        EXPECT_EQ(r.code, 4);
        EXPECT_EQ(r.err, "zk3ctl: Standardausgabe: Disk voll.\n");
    }
}

// A name that is not valid UTF-8 is refused, never written under another name.
TEST_F(Zk3ctlPty, ANameThatIsNoTextIsRefusedNotChanged) {
    start_sim();
    for (const char* command : {"read-konfig", "compare"}) {
        SCOPED_TRACE(command);
        QProcess p;
        // A file created under a changed name would land in this folder, which has to be still
        // empty at the end.
        p.setWorkingDirectory(dir.path());
        // Through the shell: QProcess passes only text.
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral(
                     "exec \"$0\" --port \"$1\" \"$2\" \"$(printf 'bad\\377\\376name.txt')\""),
                 QStringLiteral(ZK3CTL_PATH), line, QString::fromLatin1(command)});
        // The exec replaces the shell, so status and output are zk3ctl's own. Its printf turns the
        // octal 377 and 376 into the bytes FF and FE, which the message shows as escapes.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_EQ(p.readAllStandardOutput(), "");
        EXPECT_TRUE(
            QString::fromUtf8(p.readAllStandardError())
                .startsWith(
                    "zk3ctl: usage: Der Name „bad\\xFF\\xFEname.txt“ ist kein gültiger Text"));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(Zk3ctlPty, ASilentControllerIsStatusThree) {
    start_sim({QStringLiteral("--silent")});
    const Ran r = ctl({"version"});
    // The port opens here, but nothing answers on it. The status is 3 as for a port in use; only
    // the reason, no_controller, tells the two apart.
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "zk3ctl: no_controller: Am Gerät " + line + " hat kein ZK3 geantwortet.\n");
}

// Another program holds the device: zk3ctl names the port, through any
// path, and ends with status 3.
TEST_F(Zk3ctlPty, APortInUseByAnotherProgramIsStatusThree) {
    start_sim();
    const QString link = path("zk3");
    ASSERT_TRUE(QFile::link(line, link));
    // This process opens the simulator's terminal itself and becomes the other program. It must
    // keep the holder until both paths have been tried.
    const std::unique_ptr<Wsc32> holder = make_serial_wsc32({line});
    ASSERT_EQ(holder->SioReset(0, 1024, 1024), WSC_OK);
    for (const QString& port : {line, link}) {
        SCOPED_TRACE(port.toStdString());
        // Started directly, because ctl() would pass the device path and not the link. The message
        // has to name the port as it was given, not the device behind it.
        QProcess p;
        p.start(QStringLiteral(ZK3CTL_PATH), {QStringLiteral("--port"), port, "version"});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 3);
        EXPECT_EQ(err, QStringLiteral("zk3ctl: port_in_use: Das Gerät %1 wird von einem anderen "
                                      "Programm benutzt.\n")
                           .arg(port));
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    // Released, the same device works at once, which shows that the holder was the cause of the
    // refusals.
    holder->SioDone(0);
    EXPECT_EQ(ctl({"version"}).code, 0);
}

TEST_F(Zk3ctlPty, SigintEndsASensorTestWithCompleteRowsAndASummary) {
    start_sim();
    const QString csv = path("dauer.csv");
    const QString trace = path("trace.log");
    QProcess p;
    p.start(QStringLiteral(ZK3CTL_PATH),
            {QStringLiteral("--port"), line, QStringLiteral("--trace"), trace,
             QStringLiteral("sensor-test"), QStringLiteral("--csv"), csv,
             QStringLiteral("--interval"), QStringLiteral("0")});
    // Rows come every 50 ms; stop once a few are there.
    ASSERT_TRUE(wait_until([&] {
        // Reopened on each poll to see the file as it is now. Six line ends are the header and
        // five rows.
        QFile f(csv);
        return (f.open(QIODevice::ReadOnly) && f.readAll().count('\n') >= 6) ||
               p.state() == QProcess::NotRunning;
    }));
    // The wait above also ends when the program quits, so this makes sure that there is still a
    // process to signal.
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGINT), 0);
    ASSERT_TRUE(p.waitForFinished(10000));
    // A process killed by the signal would be reported as a crash; a normal exit shows that SIGINT
    // was handled.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The last line end is cut off before splitting, or an empty row would follow the last one and
    // fail the column check.
    const QStringList rows = QString::fromLatin1(bytes.left(bytes.size() - 2)).split("\r\n");
    for (const QString& row : rows) {
        EXPECT_FALSE(row.contains(u'\n')) << row.toStdString();
        // Twenty semicolons make 21 columns, in the header as in the data, so a row cut short by
        // the signal would be noticed.
        EXPECT_EQ(row.count(u';'), 20) << row.toStdString();
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The header is not counted: seven lines in the file must be reported as six rows written.
    EXPECT_TRUE(out.contains(QStringLiteral("Zeilen geschrieben: %1\n").arg(rows.size() - 1)))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Laufzeit: 00:00:"));
    EXPECT_TRUE(out.contains("Datei: " + csv));
    QFile t(trace);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // The trace shows the sent request, the same A5 98 that the simulator logs as received in the
    // sensor check below.
    EXPECT_TRUE(t.readAll().contains(" TX A5 98 00 "));
}

TEST_F(Zk3ctlPty, MonitorForASecond) {
    start_sim({QStringLiteral("--xcode-interval-ms"), QStringLiteral("200")});
    const Ran r = ctl({"monitor", "--duration", "1s", "--json"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // The first line is a sent frame and the last the summary, so at least two more have to lie
    // between them.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(QJsonDocument::fromJson(lines[0].toUtf8()).object()["direction"].toString(), "tx");
    EXPECT_TRUE(QJsonDocument::fromJson(lines.last().toUtf8()).object()["summary"].toBool());
}

TEST(Zk3ctlProgram, ABadLineForAScriptIsAJsonErrorAndQtSpeaksTheSystemsLanguage) {
    QProcess p;
    p.start(QStringLiteral(ZK3CTL_PATH), {QStringLiteral("--json"), QStringLiteral("flash")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    const QByteArray out = p.readAllStandardOutput();
    ASSERT_TRUE(out.endsWith('\n'));
    QJsonObject error = QJsonDocument::fromJson(out).object();
    // The time and the tool's version differ from run to run. take() checks and removes them, so
    // the rest can be compared as a whole and an unexpected key would fail.
    EXPECT_TRUE(QDateTime::fromString(error.take("at").toString(), Qt::ISODateWithMs).isValid())
        << out.toStdString();
    EXPECT_TRUE(error.take("tool").toString().startsWith("zk3ctl "));
    EXPECT_EQ(error, QJsonObject({{"error", "Unbekannter Befehl: flash"},
                                  {"exit", 2},
                                  {"port", QJsonValue::Null},
                                  {"reason", "usage"}}));
    // With --json the readable message still goes to standard error, so standard output holds
    // nothing but the object.
    EXPECT_EQ(p.readAllStandardError(),
              "zk3ctl: usage: Unbekannter Befehl: flash\nzk3ctl --help "
              "zeigt Befehle und Optionen.\n");

    QProcess german;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG. They are removed so that the
    // German locale set below decides.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    german.setProcessEnvironment(env);
    // --port stands last and has no value, so the line is refused before a device matters and the
    // test needs no simulator.
    german.start(QStringLiteral(ZK3CTL_PATH), {QStringLiteral("status"), QStringLiteral("--port")});
    ASSERT_TRUE(german.waitForFinished(30000));
    EXPECT_EQ(german.exitCode(), 2);
    EXPECT_EQ(german.readAllStandardOutput(), "");
    EXPECT_EQ(QString::fromUtf8(german.readAllStandardError()),
              "zk3ctl: usage: Nach '--port' fehlt der Wert.\nzk3ctl --help zeigt Befehle und "
              "Optionen.\n");
}

// The technician's hands through zk3sim's control FIFO, Enter on zk3ctl's
// standard input; then the report, whose PDF needs Qt GUI on no screen.
TEST_F(Zk3ctlPty, SensorCheckThroughTheControlFifoAndTheReport) {
    const QString fifo = path("wetter");
    start_sim({QStringLiteral("--control"), fifo});
    QFile control(fifo);
    // Opening a FIFO for writing waits for a reader, so the simulator has to be running first.
    // Unbuffered, each command reaches it at once and not when the file is closed.
    ASSERT_TRUE(control.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    control.write("wind 3\n");
    QString sim_log;
    // The wind must be at 3 before the check starts, because the first step takes its start value
    // from it.
    ASSERT_TRUE(wait_until([&] {
        sim_log += QString::fromLatin1(sim.readAllStandardError());
        return sim_log.contains(QStringLiteral("control: wind 3"));
    }));

    QProcess check;
    check.start(
        QStringLiteral(ZK3CTL_PATH),
        {QStringLiteral("--port"), line, QStringLiteral("sensor-check"), QStringLiteral("--json")});
    // Each read empties the pipe, so the text is collected here; a prompt may arrive in pieces or
    // together with an earlier one.
    QString err;
    ASSERT_TRUE(wait_until([&] {
        err += QString::fromUtf8(check.readAllStandardError());
        return err.contains(QStringLiteral("Schritt 1 von 7")) ||
               check.state() == QProcess::NotRunning;
    }));
    // The wind turns once the step has its start value, after its third request.
    sim_log.clear();
    const QString asked = QStringLiteral("<- A5 98");
    ASSERT_TRUE(wait_until([&] {
        sim_log += QString::fromLatin1(sim.readAllStandardError());
        return sim_log.count(asked) >= 3;
    }));
    // The jump from 3 to 30 passes step 1 without Enter, and the prompt for step 2 follows by
    // itself.
    control.write("wind 30\n");
    // Each step waits for its own prompt before it is answered, so that no Enter goes to the wrong
    // step. The text typed at step 3 becomes that step's note, found below in rows[2].
    for (int step = 2; step <= 7; ++step) {
        const QString prompt = QStringLiteral("Schritt %1 von 7").arg(step);
        ASSERT_TRUE(wait_until([&] {
            err += QString::fromUtf8(check.readAllStandardError());
            return err.contains(prompt) || check.state() == QProcess::NotRunning;
        }));
        ASSERT_TRUE(err.contains(prompt)) << err.toStdString();
        check.write(step == 3 ? "nass\n" : "\n");
    }
    ASSERT_TRUE(check.waitForFinished(30000));
    // Status 1 because not every sensor passed: the steps answered with Enter saw no change, and
    // the last is reported as skipped.
    EXPECT_EQ(check.exitCode(), 1);
    const QList<QByteArray> rows = check.readAllStandardOutput().trimmed().split('\n');
    // Seven steps and one summary, so rows[6] is step 7 and rows[7] the summary.
    ASSERT_EQ(rows.size(), 8);
    const QJsonObject windrad = QJsonDocument::fromJson(rows[0]).object();
    EXPECT_EQ(windrad["verdict"].toString(), "bestanden");
    EXPECT_EQ(windrad["start_value"].toString(), "3 km/h");
    EXPECT_EQ(windrad["reached"].toString(), "30 km/h");
    EXPECT_EQ(QJsonDocument::fromJson(rows[2]).object()["note"].toString(), "nass");
    EXPECT_EQ(QJsonDocument::fromJson(rows[6]).object()["verdict"].toString(), "übersprungen");
    EXPECT_FALSE(QJsonDocument::fromJson(rows[7]).object()["all_passed"].toBool());

    const QString pdf = path("bericht.pdf");
    const Ran report = ctl({"report", "--out", pdf, "--site", "Halle", "--json"});
    EXPECT_EQ(report.code, 0) << report.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(report.out.toUtf8()).object()["pdf"].toString(), pdf);
    EXPECT_TRUE(QFile(pdf).size() > 1000);
    // Besides the PDF named by --out a JSON file with the same base name is written next to it.
    EXPECT_TRUE(QFileInfo::exists(path("bericht.json")));
    // Without --out the report is a usage error, although the check's result is there.
    EXPECT_EQ(ctl({"report"}).code, 2);
}
