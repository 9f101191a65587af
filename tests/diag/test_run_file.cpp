// Past runs read back from their CSV files: the figures value by value and
// every row that could not be taken, named.

#include "diag/run_file.h"
#include "diag/run_output.h"
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/text_file.h"

#include "files/file_errors.h"
#include "support/qt_print.h"

#include <QJsonArray>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Sunlight in klx for north, east, south and west. The members stand in the order of the CSV
// columns, so {40, 3, 0, 17} reads as one row's four values.
struct Sun {
    int n, o, s, w;
};

// A row as the sensor test writes it; reports as "JNNNN" (rain, service N, O, S, W).
QString sensor_row(const QString& dir, const QString& wind, Sun sun, const char* reports,
                   const QString& date, const QString& time) {
    // The fields add up to the 21 that the reader asks of a sensor row: direction and wind, 12 for
    // the sun, 5 reports, date and time. One more or one less here makes good rows malformed.
    QStringList f{dir, wind};
    // Each direction fills three neighbouring columns, here with the same number, so north 40
    // gives 40;40;40.
    for (int v : {sun.n, sun.o, sun.s, sun.w})
        for (int level = 0; level < 3; ++level) f << QString::number(v);
    // Reads five characters, so the string must have that length. A character other than J gives
    // Nein: "NNJaN" sets only the third report, service O.
    for (int r = 0; r < 5; ++r)
        f << (reports[r] == 'J' ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    f << date << time;
    return f.join(u';');
}

// Encodes the lines as Windows-1252 and ends each with CR LF, the last one too. A row cut off at
// the end of the file therefore has to be appended after this call, as two_runs() does.
QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += to_windows1252(l) + "\r\n";
    return out;
}

// Two runs in one file under one header: the first written on a German
// system (interval 10 s, a 10-minute outage, a row cut short by a full disk),
// the second appended on an American one (M/d/yy, interval 5 s), ending in a
// row cut off without its line end.
QByteArray two_runs() {
    // us1 is 3 January, the day on which the first run ended; read day first it would be 1 March.
    // The expected period holds only if the two date forms are told apart.
    const QString de1 = QStringLiteral("02.01.27"), de2 = QStringLiteral("03.01.27");
    const QString us1 = QStringLiteral("1/3/27"), us2 = QStringLiteral("1/4/27");
    // The trailing numbers are line numbers in the file, with the header as 1. The tests expect
    // them in the messages on malformed rows, so inserting a row shifts those expectations.
    QByteArray bytes = crlf({
        sensor_csv_header(),                                                     // 1
        sensor_row("Nord", "10", {40, 3, 0, 17}, "NNNNN", de1, "23:59:30"),      // 2
        sensor_row("Nord-Ost", "12", {42, 3, 0, 17}, "JNNNN", de1, "23:59:40"),  // 3
        sensor_row("", "14", {44, 3, 1, 17}, "JNNNN", de1, "23:59:50"),          // 4 code 9
        sensor_row("Ost", "8", {44, 5, 1, 16}, "NNNNN", de2, "00:00:00"),        // 5
        sensor_row("Ost", "8", {45, 5, 2, 16}, "NNNNN", de2, "00:00:10"),        // 6
        sensor_row(QStringLiteral("Süd"), "20", {46, 6, 3, 15}, "NNNNN", de2, "00:10:10"),  // 7
        sensor_row(QStringLiteral("Süd"), "", {46, 6, 3, 15}, "NNNNN", de2, "00:10:20"),    // 8
        QStringLiteral("Süd;20;40;40"),                                                     // 9
        sensor_row("West", "5", {10, 20, 30, 40}, "NJNNN", us1, "23:59:45"),                // 10
        sensor_row("West", "5", {10, 20, 30, 40}, "JJNNN", us1, "23:59:50"),                // 11
        sensor_row("West", "6", {11, 21, 31, 41}, "NNNNN", us1, "23:59:55"),                // 12
        sensor_row("Nord-West", "7", {11, 21, 31, 41}, "NNNNN", us2, "00:00:00"),           // 13
        sensor_row("Fehler WF", "7", {12, 22, 32, 42}, "NNNNN", us2, "00:00:05"),           // 14
        sensor_row("Nord", "10", {12, 22, 32, 42}, "NNNNN", us2, "00:00:10"),               // 15
        sensor_row("Nord", "9", {12, 22, 32, 42}, "NNNNN", "?\?/?\?/?\?\?", "00:00:15"),    // 16
    });
    return bytes + "Nord;9;4";  // 17
}

TEST(RunFile, TwoAppendedSensorRunsValueByValue) {
    SensorSeries chart(1'000'000);
    const RunFile run = analyze_run_bytes(two_runs(), QStringLiteral("lauf.csv"), &chart);
    ASSERT_EQ(run.kind, RunFile::Kind::Sensor);
    EXPECT_EQ(run.rows, 13);
    // The steps between counted rows are five of 10 s, five of 5 s and two long ones. With 5 s as
    // the interval the limit for a gap is 15 s, so the 10 s steps of the first run are no gaps.
    EXPECT_EQ(run.interval_seconds, 5);

    // The wind mean is 112 / 12 = 9,3 because the empty field is left out of the divisor, while
    // sun N is 373 / 13 = 28,7. A report lasts from its first row to the first row without it:
    // rain runs from 23:59:40 to 00:00:00 and again from 23:59:50 to 23:59:55, together 25 s.
    const QStringList expected = {
        QStringLiteral("Datei: lauf.csv"),
        QStringLiteral("Art: Dauertest Sensoren"),
        QStringLiteral("Zeilen: 13"),
        QStringLiteral("Zeitraum: 02.01.2027 23:59:30 bis 04.01.2027 00:00:10 (24:00:40)"),
        QStringLiteral("Datum gelesen als: TT.MM.JJ, MM/TT/JJ (durch die Form eindeutig, aus der "
                       "Folge der Tage)"),
        QStringLiteral("Intervall: 5 s"),
        QStringLiteral("Wind [km/h]: min 5, max 20, Mittel 9,3"),
        QStringLiteral("Sonne N [klx]: min 10, max 46, Mittel 28,7"),
        QStringLiteral("Sonne O [klx]: min 3, max 22, Mittel 12,1"),
        QStringLiteral("Sonne S [klx]: min 0, max 32, Mittel 15,1"),
        QStringLiteral("Sonne W [klx]: min 15, max 42, Mittel 27,6"),
        QStringLiteral("Windrichtungen: Fehler WF 1, Nord 2, Nord-Ost 1, Ost 2, Süd 2, West 3, "
                       "Nord-West 1, ohne Angabe 1"),
        QStringLiteral("Regen: 2, zusammen 00:00:25\n"
                       "02.01.2027 23:59:40 bis 03.01.2027 00:00:00 (00:00:20)\n"
                       "03.01.2027 23:59:50 bis 03.01.2027 23:59:55 (00:00:05)"),
        QStringLiteral("Service Nord: 1, zusammen 00:00:10\n"
                       "03.01.2027 23:59:45 bis 03.01.2027 23:59:55 (00:00:10)"),
        QStringLiteral("Service Ost: keine"),
        QStringLiteral("Service Süd: keine"),
        QStringLiteral("Service West: keine"),
        QStringLiteral("Lücken über 3 Intervalle: 2\n"
                       "ab 03.01.2027 00:00:10: 00:10:00\n"
                       "ab 03.01.2027 00:10:20: 23:49:25"),
        QStringLiteral("Fehlerhafte Zeilen: 4\n"
                       "Zeile 8: Windstärke [km/h] leer (die übrigen Werte gezählt)\n"
                       "Zeile 9: nur 4 von 21 Feldern, abgeschnitten\n"
                       "Zeile 16: Datum nicht lesbar: '?\?/?\?/?\?\?'\n"
                       "Zeile 17: nur 3 von 21 Feldern, abgeschnitten"),
    };
    EXPECT_EQ(run_figure_texts(run), expected);

    // The chart: every dated row at its time since the first, the gaps breaking the lines.
    ASSERT_EQ(chart.readings().size(), 13u);
    EXPECT_EQ(chart.readings().front().tick, 0u);
    // The 24:00:40 between the first and the last dated row are 86440 s.
    EXPECT_EQ(chart.readings().back().tick, static_cast<std::uint32_t>(86'440 * kTicksPerSecond));
    const SensorSeries::Drawn drawn = chart.draw(0, chart.now(), 2000);
    EXPECT_EQ(drawn.lines[0].size(), 13);
    EXPECT_EQ(drawn.breaks[0], (QList<qsizetype>{5, 7}));
    EXPECT_EQ(drawn.marks[0].size(), 2);  // one mark per rain report, of three rows
}

TEST(RunFile, JsonHoldsTheSameFigures) {
    const RunFile run = analyze_run_bytes(two_runs(), QStringLiteral("lauf.csv"));
    const QJsonObject o = run_figures_json(run);
    EXPECT_EQ(o["kind"].toString(), QStringLiteral("sensor-test"));
    EXPECT_EQ(o["rows"].toInteger(), 13);
    EXPECT_EQ(o["first"].toString(), QStringLiteral("2027-01-02T23:59:30"));
    EXPECT_EQ(o["last"].toString(), QStringLiteral("2027-01-04T00:00:10"));
    EXPECT_EQ(o["wind"].toObject()["min"].toInt(), 5);
    EXPECT_EQ(o["wind"].toObject()["max"].toInt(), 20);
    EXPECT_NEAR(o["wind"].toObject()["mean"].toDouble(), 112.0 / 12, 1e-9);
    // The row without a direction is kept under the empty key; the text form calls it "ohne
    // Angabe".
    EXPECT_EQ(o["directions"].toObject()[""].toInteger(), 1);
    EXPECT_EQ(o["gaps"].toArray().size(), 2);
    EXPECT_EQ(o["gaps"].toArray()[0].toObject()["seconds"].toInteger(), 600);
    EXPECT_EQ(o["malformed"].toInteger(), 4);
    EXPECT_EQ(o["problems"].toArray()[1].toObject()["line"].toInteger(), 9);
}

// One broken line each, between two good rows; what the figures name it.
TEST(RunFile, MalformedRowsAreNamedAndTheRestIsRead) {
    const QString good1 = sensor_row("Nord", "1", {1, 1, 1, 1}, "NNNNN", "02.01.27", "10:00:00");
    const QString good2 = sensor_row("Nord", "1", {1, 1, 1, 1}, "NNNNN", "02.01.27", "10:00:30");
    // rows includes the two good lines around the broken one. 3 means that only the bad field was
    // dropped and the rest of the row counted, 2 that the broken line was left out as a whole.
    struct Case {
        QString line;
        QString why;
        std::int64_t rows;
    };
    // Two rows glued together have 42 fields and count as none. A row without a readable date or
    // time is left out whole, while a bad wind, direction or report costs only that field. The
    // replace() hits the single Ja in its row, service O.
    const Case cases[] = {
        {good1 + u';' + good2, QStringLiteral("42 statt 21 Felder"), 2},
        {sensor_row("Nordost", "1", {1, 1, 1, 1}, "NNNNN", "02.01.27", "10:00:10"),
         QStringLiteral("Windrichtung unbekannt: 'Nordost' (die übrigen Werte gezählt)"), 3},
        {sensor_row("Nord", "300", {1, 1, 1, 1}, "NNNNN", "02.01.27", "10:00:10"),
         QStringLiteral("Windstärke [km/h] keine Zahl von 0 bis 255: '300' (die übrigen Werte "
                        "gezählt)"),
         3},
        {sensor_row("Nord", "1", {1, 1, 1, 1}, "NNJaN", "02.01.27", "10:00:10")
             .replace(QStringLiteral(";Ja;"), QStringLiteral(";ja;")),
         QStringLiteral("Servicemeldung Ost weder Ja noch Nein: 'ja' (die übrigen Werte gezählt)"),
         3},
        {sensor_row("Nord", "1", {1, 1, 1, 1}, "NNNNN", "02.01.27", "10:0"),
         QStringLiteral("Uhrzeit nicht lesbar: '10:0'"), 2},
        {sensor_row("Nord", "1", {1, 1, 1, 1}, "NNNNN", "", "10:00:10"),
         QStringLiteral("Datum nicht lesbar: ''"), 2},
        {QString(70'000, u'x'), QStringLiteral("Zeile länger als 65536 Zeichen"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        const RunFile run = analyze_run_bytes(crlf({sensor_csv_header(), good1, c.line, good2}),
                                              QStringLiteral("f.csv"));
        EXPECT_EQ(run.rows, c.rows);
        EXPECT_EQ(run.malformed, 1);
        ASSERT_EQ(run.problems.size(), 1u);
        EXPECT_EQ(run.problems[0].line, 3);
        EXPECT_EQ(run.problems[0].why, c.why);
    }
}

TEST(RunFile, ReceptionRunCountsKindsAndRows) {
    const QByteArray bytes = crlf(
        {xcode_csv_header(), QStringLiteral("|u----uuuo|;Wind stark;Nord Oben;02.01.27;10:00:00"),
         QStringLiteral("|u----uuuo|;Wind stark;Nord Oben;02.01.27;10:00:07"),
         QStringLiteral("|u----uu--|;;unbekannt;02.01.27;10:01:00"),
         QStringLiteral("|u----uu-+|;Service;Regen extra;02.01.27;10:02:00"),
         QStringLiteral("|u----uu-+|;Service;Regen;02.01.27;10:03:00"),
         QStringLiteral("|xx|;Service;Regen extra;02.01.27;10:04:00")});
    XcodeCounts counts;
    const RunFile run = analyze_run_bytes(bytes, QStringLiteral("e.csv"));
    fill_counts(run, counts);
    ASSERT_EQ(run.kind, RunFile::Kind::Reception);
    EXPECT_EQ(run.rows, 5);
    EXPECT_EQ(counts.count(XcodeCounts::kind_line(QStringLiteral("Wind stark"))), 2u);
    EXPECT_EQ(counts.count(XcodeCounts::kind_line(QStringLiteral("Service"))), 2u);
    EXPECT_EQ(counts.count(XcodeCounts::kind_line(QString())), 1u);
    EXPECT_EQ(counts.count(XcodeCounts::row_line(QStringLiteral("Nord Oben"))), 2u);
    EXPECT_EQ(counts.count(XcodeCounts::row_line(QStringLiteral("Regen extra"))), 1u);
    // Unknown codes, and a row name the test never writes, are counted apart.
    EXPECT_EQ(counts.count(XcodeCounts::row_line(QStringLiteral("unbekannt"))), 2u);
    EXPECT_EQ(counts.last(XcodeCounts::row_line(QStringLiteral("Nord Oben"))),
              QStringLiteral("02.01.2027 10:00:07"));
    const QStringList texts = run_figure_texts(run);
    // The period ends at 10:03:00, not 10:04:00, because the dropped last line has no say in it.
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Zeitraum: 02.01.2027 10:00:00 bis 02.01.2027 10:03:00 (00:03:00)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Zeile unbekannt: 2, zuletzt 02.01.2027 10:03:00")));
    EXPECT_EQ(texts.back(),
              QStringLiteral("Fehlerhafte Zeilen: 2\n"
                             "Zeile 6: Bekannter Code unbekannt: 'Regen' (gezählt unter "
                             "andere/unbekannt)\n"
                             "Zeile 7: Empfangener Code nicht lesbar: '|xx|'"));
}

// Three fields fit neither kind of test. The refusal is a result, not an exception: kind is
// Unknown and refusal holds the text, which speaks of the first 11 of these 12 lines.
TEST(RunFile, NoTestsFile) {
    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << QStringLiteral("a;b;c");
    const RunFile run = analyze_run_bytes(crlf(lines), QStringLiteral("x.txt"));
    EXPECT_EQ(run.kind, RunFile::Kind::Unknown);
    EXPECT_EQ(run.refusal, QStringLiteral("Keine CSV-Datei eines Dauertests: die ersten 11 "
                                          "Zeilen haben weder 21 (Sensoren) noch 5 Felder "
                                          "(Empfang)."));
    EXPECT_EQ(run_figure_texts(run),
              (QStringList{QStringLiteral("Datei: x.txt"),
                           QStringLiteral("Fehler: Keine CSV-Datei eines Dauertests: die ersten "
                                          "11 Zeilen haben weder 21 (Sensoren) noch 5 Felder "
                                          "(Empfang).")}));
    EXPECT_EQ(analyze_run_bytes({}, QStringLiteral("leer.csv")).refusal,
              QStringLiteral("Keine CSV-Datei eines Dauertests: keine Zeile mit 21 (Sensoren) "
                             "oder 5 Feldern (Empfang)."));
}

// A file that cannot be opened throws, unlike content that is no test's file, which comes back as
// a refusal. Callers of analyze_run_file have to expect both.
TEST(RunFile, UnreadableFileRaises) {
    EXPECT_THROW(analyze_run_file(QStringLiteral("/nonexistent/lauf.csv")), EInOutError);
}

}  // namespace
