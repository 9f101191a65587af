// zk3ctl at a production station, as the program against zk3sim: an
// adapter that drops out and comes back under --wait, and four stations on
// one machine appending to one results file at once.

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// A simulator on a pseudo-terminal; its path, or the link to it.
class Sim {
  public:
    explicit Sim(const QStringList& options) {
        // Its log of every frame would fill a pipe that nobody reads.
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(
            QStringLiteral(ZK3SIM_PATH),
            QStringList{QStringLiteral("--xcode-interval-ms"), QStringLiteral("0")} + options);
        wait_until(
            [&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; });
        line_ = QString::fromLocal8Bit(process_.readLine().trimmed());
    }
    ~Sim() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(10000);
    }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    const QString& line() const { return line_; }

  private:
    QProcess process_;
    QString line_;
};

QList<QJsonObject> json_lines(const QByteArray& bytes) {
    QList<QJsonObject> out;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
    return out;
}

}  // namespace

// The line goes a second into a batch of three seconds (each answer 20 ms
// late) and comes back 1.5 s later under the same name: the batch goes on from the line that was
// cut, each line's result once, and the outage is in the stream and in the record.
TEST(Zk3ctlStation, WaitCarriesABatchAcrossAnUnplugOfOneAndAHalfSeconds) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("zk3"));
    Sim sim({QStringLiteral("--link"), link, QStringLiteral("--delay-ms"), QStringLiteral("20"),
             QStringLiteral("--unplug-after-ms"), QStringLiteral("1000"),
             QStringLiteral("--replug-after-ms"), QStringLiteral("1500")});
    ASSERT_TRUE(sim.line().startsWith("/dev/"));
    constexpr int kLines = 150;
    QByteArray script;
    for (int i = 0; i < kLines; ++i) script += "status\n";
    const QString results = dir.filePath(QStringLiteral("e.jsonl"));
    QProcess ctl;
    ctl.start(QStringLiteral(ZK3CTL_PATH),
              {QStringLiteral("--port"), link, QStringLiteral("--wait"), QStringLiteral("10"),
               QStringLiteral("--unit"), QStringLiteral("A-1"), QStringLiteral("--results"),
               results, QStringLiteral("--json"), QStringLiteral("batch"), QStringLiteral("-")});
    ctl.write(script);
    ctl.closeWriteChannel();
    ASSERT_TRUE(ctl.waitForFinished(60000));
    const QByteArray err = ctl.readAllStandardError();
    ASSERT_EQ(ctl.exitCode(), 0) << err.toStdString();

    QSet<int> lines;
    QStringList events;
    for (const QJsonObject& o : json_lines(ctl.readAllStandardOutput())) {
        EXPECT_EQ(o["unit"].toString(), "A-1");
        EXPECT_EQ(o["port"].toString(), link);
        if (o.contains("event")) {
            events << o["event"].toString();
            continue;
        }
        EXPECT_TRUE(o["wind_speed"].isDouble());
        EXPECT_FALSE(lines.contains(o["line"].toInt())) << "line " << o["line"].toInt();
        lines << o["line"].toInt();
    }
    EXPECT_EQ(lines.size(), kLines) << "every line's result once";
    EXPECT_EQ(events, QStringList({"line_lost", "line_back"})) << err.toStdString();

    QFile f(results);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QJsonObject> records = json_lines(f.readAll());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]["exit"].toInt(), 0);
    EXPECT_EQ(records[0]["events"].toArray().size(), 2);
}

// Four stations, each on its own port, each configuring units one after the
// other, all into one results file: every run's line whole, none lost.
TEST(Zk3ctlStation, FourStationsAtOnceAppendToOneResultsFile) {
    QTemporaryDir dir;
    constexpr int kStations = 4;
    constexpr int kUnits = 6;
    std::array<std::unique_ptr<Sim>, kStations> sims;
    for (auto& sim : sims) {
        sim = std::make_unique<Sim>(QStringList{});
        ASSERT_TRUE(sim->line().startsWith("/dev/"));
    }
    const QString konfig = dir.filePath(QStringLiteral("anlage.txt"));
    {
        QProcess read;
        read.start(QStringLiteral(ZK3CTL_PATH), {QStringLiteral("--port"), sims[0]->line(),
                                                 QStringLiteral("read-konfig"), konfig});
        ASSERT_TRUE(read.waitForFinished(30000));
        ASSERT_EQ(read.exitCode(), 0);
    }
    const QString script = dir.filePath(QStringLiteral("band.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("version\nsend-konfig " + konfig.toUtf8() + " --verify\nstatus\n");
    }
    const QString results = dir.filePath(QStringLiteral("ergebnisse.jsonl"));
    // Each station a shell loop over its units, as docs/station.md shows one.
    std::array<std::unique_ptr<QProcess>, kStations> stations;
    for (int s = 0; s < kStations; ++s) {
        stations[s] = std::make_unique<QProcess>();
        stations[s]->start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("for u in $(seq %1); do \"$0\" --port \"$1\" --unit \"S%2-$u\" "
                            "--results \"$2\" batch \"$3\" >/dev/null || exit 1; done")
                 .arg(kUnits)
                 .arg(s),
             QStringLiteral(ZK3CTL_PATH), sims[s]->line(), results, script});
    }
    for (auto& station : stations) {
        ASSERT_TRUE(station->waitForFinished(120000));
        EXPECT_EQ(station->exitCode(), 0) << station->readAllStandardError().toStdString();
    }
    QFile f(results);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith('\n'));
    QSet<QString> units;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_EQ(o["exit"].toInt(), 0);
        EXPECT_EQ(o["commands"].toArray().size(), 3);
        units << o["unit"].toString();
    }
    EXPECT_EQ(units.size(), kStations * kUnits);
}

// Endless standard input is read no further than a batch may be long.
TEST(Zk3ctlStation, ABatchFromEndlessStandardInputIsRefusedAtItsLimit) {
    QProcess ctl;
    ctl.setStandardInputFile(QStringLiteral("/dev/zero"));
    ctl.start(QStringLiteral(ZK3CTL_PATH),
              {QStringLiteral("--port"), QStringLiteral("/dev/null/none"), QStringLiteral("batch"),
               QStringLiteral("-")});
    ASSERT_TRUE(ctl.waitForFinished(30000));
    EXPECT_EQ(ctl.exitCode(), 2);
    EXPECT_EQ(ctl.readAllStandardError(),
              "zk3ctl: usage: Standardeingabe: größer als 256 KiB; ein batch ist kürzer.\n");
}

// A site or unit that is no text is said to be one, not a file's name.
TEST(Zk3ctlStation, ATextOptionThatIsNoTextIsNamedAsSuch) {
    for (const char* option : {"--site", "--unit"}) {
        SCOPED_TRACE(option);
        QProcess p;
        p.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" --port /dev/null/none \"$1\" \"$(printf 'Halle\\377')\" "
                            "read-konfig k.txt"),
             QStringLiteral(ZK3CTL_PATH), QString::fromLatin1(option)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
                  QStringLiteral("zk3ctl: usage: %1: „Halle\\xFF“ ist kein gültiger Text in der "
                                 "Kodierung des Systems.\nzk3ctl --help zeigt Befehle und "
                                 "Optionen.\n")
                      .arg(QLatin1String(option)));
    }
}
