// zk3ctl analyze: the figures of a past run's file in text and JSON, and the
// exit status of a file that cannot be read or is no test's.

#include "ctl/commands/analyze_command.h"
#include "ctl/ctl_options.h"
#include "diag/sensor_status.h"
#include "files/text_file.h"
#include "support/qt_print.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Printed {
    QStringList out, err;
    // Not an exit status used here, so a code that was never set cannot pass for kDone.
    int code = -1;
};

Printed analyze(const QString& path, bool json) {
    Printed p;
    // Both callbacks write into the local p, so they are good only while run_analyze is running.
    p.code = run_analyze(
        path, json, [&](const QString& l) { p.out << l; }, [&](const QString& l) { p.err << l; });
    return p;
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // The callback hands over all bytes as one piece and returns true, then false on the next call
    // to end the file. It has to be mutable because done lives inside the lambda.
    write_file(path, [&, done = false](QByteArray& piece) mutable {
        if (done) return false;
        piece = bytes;
        return done = true;
    });
    return path;
}

}  // namespace

TEST(CtlAnalyze, PrintsTheFiguresAsTheWindowShowsThem) {
    QTemporaryDir dir;
    // A header, two full rows 30 seconds apart and a third row cut off after four fields. It is
    // encoded as Windows-1252, like the other sensor files written here.
    const QByteArray bytes = to_windows1252(
        sensor_csv_header() + QStringLiteral("\r\n"
                                             "Ost;3;1;1;1;2;2;2;3;3;3;4;4;4;Ja;Nein;Nein;Nein;"
                                             "Nein;02.01.27;10:00:00\r\n"
                                             "Ost;5;1;1;1;2;2;2;3;3;3;4;4;4;Nein;Nein;Nein;"
                                             "Nein;Nein;02.01.27;10:00:30\r\n"
                                             "Ost;5;1;1\r\n"));
    const QString path = write(dir, QStringLiteral("lauf.csv"), bytes);
    const Printed text = analyze(path, false);
    EXPECT_EQ(text.code, ctl_exit::kDone);
    EXPECT_TRUE(text.err.isEmpty());
    // Joined and split again so that the line numbers hold however the text was divided among the
    // calls. value() gives an empty string past the end, so short output fails a check and does
    // not crash.
    const QStringList lines = text.out.join(u'\n').split(u'\n');
    EXPECT_EQ(lines.value(2), QStringLiteral("Zeilen: 2"));
    // (3 + 5) / 2 = 4,0. The cut row also starts with a 5; counted in, it would make the mean 4,3.
    EXPECT_EQ(lines.value(6), QStringLiteral("Wind [km/h]: min 3, max 5, Mittel 4,0"));
    // The rain begins with the first row and ends at the next one, which is dry: 10:00:00 to
    // 10:00:30.
    EXPECT_EQ(lines.value(12), QStringLiteral("Regen: 1, zusammen 00:00:30"));
    EXPECT_EQ(lines.value(13),
              QStringLiteral("  02.01.2027 10:00:00 bis 02.01.2027 10:00:30 (00:00:30)"));
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("Fehlerhafte Zeilen: 1"),
                           QStringLiteral("  Zeile 4: nur 4 von 21 Feldern, abgeschnitten")}));

    const Printed json = analyze(path, true);
    EXPECT_EQ(json.code, ctl_exit::kDone);
    ASSERT_EQ(json.out.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(json.out[0].toUtf8()).object();
    EXPECT_EQ(o["rows"].toInteger(), 2);
    EXPECT_EQ(o["wind"].toObject()["max"].toInt(), 5);
    EXPECT_EQ(o["malformed"].toInteger(), 1);
}

TEST(CtlAnalyze, FilesItCannotUseExitWithFour) {
    QTemporaryDir dir;
    const Printed missing = analyze(dir.filePath(QStringLiteral("fehlt.csv")), false);
    EXPECT_EQ(missing.code, ctl_exit::kFile);
    EXPECT_EQ(missing.err, QStringList{dir.filePath(QStringLiteral("fehlt.csv")) +
                                       QStringLiteral(": Datei nicht gefunden")});
    // Three fields fit neither kind of file, so the refusal names both widths it looked for.
    const Printed other = analyze(write(dir, QStringLiteral("k.txt"), "1;2;3\r\n"), false);
    EXPECT_EQ(other.code, ctl_exit::kFile);
    EXPECT_EQ(other.err, QStringList{QStringLiteral(
                             "Keine CSV-Datei eines Dauertests: keine Zeile mit 21 (Sensoren) "
                             "oder 5 Feldern (Empfang).")});
}

TEST(CtlAnalyze, TheCommandTakesItsFile) {
    const CtlOptions o = parse_ctl_options({"zk3ctl", "analyze", "lauf.csv", "--json"});
    ASSERT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_EQ(o.command, CtlCommand::Analyze);
    EXPECT_EQ(o.file, QStringLiteral("lauf.csv"));
    EXPECT_TRUE(o.json);
    EXPECT_EQ(parse_ctl_options({"zk3ctl", "analyze"}).error,
              QStringLiteral("analyze braucht eine DATEI."));
}

// A file with rows of a test of which none can be read is a failure, said on
// standard error; a header alone is a run just begun. C's dates read.
TEST(CtlAnalyze, NoReadableRowExitsWithFour) {
    QTemporaryDir dir;
    const QString row =
        QStringLiteral("Ost;3;1;1;1;2;2;2;3;3;3;4;4;4;Nein;Nein;Nein;Nein;Nein;%1;10:00:00\r\n");
    struct Case {
        // Separated by blanks; a blank inside a date is written as an underscore so that the split
        // leaves it whole.
        QString dates;  // one row per date
        int code;
        QString rows;
        QStringList err;
    };
    // In the first case neither day exists, so both rows are unreadable and the message quotes the
    // first of them. No dates at all gives a header alone, which is no failure.
    const Case cases[] = {
        {QStringLiteral("32.01.27 31.02.27"),
         ctl_exit::kFile,
         QStringLiteral("Zeilen: 0"),
         {QStringLiteral("Keine der 2 Zeilen des Laufs ist lesbar (Zeile 2: Datum nicht lesbar: "
                         "'32.01.27').")}},
        {QString(), ctl_exit::kDone, QStringLiteral("Zeilen: 0"), {}},
        {QStringLiteral("4_Jan_2027 5_Jan_2027"), ctl_exit::kDone, QStringLiteral("Zeilen: 2"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dates.toStdString());
        QString text = sensor_csv_header() + QStringLiteral("\r\n");
        for (const QString& d : c.dates.split(u' ', Qt::SkipEmptyParts))
            text += row.arg(QString(d).replace(u'_', u' '));
        // Each case replaces the same file, which is then read once as text and once as JSON.
        const QString path = write(dir, QStringLiteral("lauf.csv"), to_windows1252(text));
        for (bool json : {false, true}) {
            const Printed p = analyze(path, json);
            EXPECT_EQ(p.code, c.code);
            EXPECT_EQ(p.err, c.err);
            // Figures are printed even when the exit status is kFile; the check has to stop the
            // test here because p.out[0] is read next.
            ASSERT_EQ(p.out.size(), 1);
            if (!json) {
                EXPECT_EQ(p.out[0].split(u'\n').value(2), c.rows);
            }
        }
    }
}
