// The dates of a past run as written on any system: every locale's file read
// back, each form's order chosen from the dates that can be read, an order
// that is only a guess said to be one, and a bad date named without
// touching the other rows.

#include "diag/run_file.h"
#include "diag/run_output.h"
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/text_file.h"

#include "support/qt_print.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QLocale locale_named(const char* name) {
    return qstrcmp(name, "C") == 0 ? QLocale::c() : QLocale(QString::fromLatin1(name));
}

QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += to_windows1252(l) + "\r\n";
    return out;
}

QString reception_row(const QString& date, const QString& time) {
    return QStringLiteral("|u----uuuo|;Wind stark;Nord Oben;%1;%2").arg(date, time);
}

QString sensor_row(const QString& date, const QString& time) {
    return QStringLiteral("Ost;3;1;1;1;2;2;2;3;3;3;4;4;4;Nein;Nein;Nein;Nein;Nein;%1;%2")
        .arg(date, time);
}

QString read_as(const RunFile& run) {
    return run.date_order + QStringLiteral(" (") + run.date_reason + u')';
}

QDateTime utc(int y, int m, int d, int hh, int mm, int ss) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), QTimeZone::utc());
}

// Day and month are told by the form where only one locale's order fits it,
// else by a value above 12, else by the days following one another; where
// nothing tells, the order is this system's and the result says it is a guess.
TEST(RunDateOrder, EachFormOfDateGetsItsOrderAndWhy) {
    struct Case {
        QStringList dates;
        const char* here;
        QString read_as;
        QString first;
    };
    const Case cases[] = {
        {{"13/01/2027"}, "de_DE", "TT/MM/JJJJ (durch die Form eindeutig)", "13.01.2027"},
        {{"1/13/27"}, "de_DE", "MM/TT/JJ (ein Wert über 12 ist der Tag)", "13.01.2027"},
        {{"12/31/26", "1/1/27"}, "de_DE", "MM/TT/JJ (ein Wert über 12 ist der Tag)", "31.12.2026"},
        {{"1/13/2027"}, "de_DE", "MM/TT/JJJJ (ein Wert über 12 ist der Tag)", "13.01.2027"},
        {{"2027-01-02"}, "en_US", "JJJJ-MM-TT (Jahr vorn)", "02.01.2027"},
        {{"4 Jan 2027"}, "en_US", "TT MMM JJJJ (Monat als Name)", "04.01.2027"},
        {{"27. 1. 4."}, "de_DE", "JJ. MM. TT. (durch die Form eindeutig)", "04.01.2027"},
        {{"1/4/27", "1/5/27"}, "de_DE", "MM/TT/JJ (aus der Folge der Tage)", "04.01.2027"},
        {{"1/4/27"},
         "de_DE",
         "TT/MM/JJ (mehrdeutig, auch MM/TT/JJ möglich; wie auf diesem System)",
         "01.04.2027"},
        {{"1/4/27"},
         "en_US",
         "MM/TT/JJ (mehrdeutig, auch TT/MM/JJ möglich; wie auf diesem System)",
         "04.01.2027"},
        {{"1/4/27"}, "ko_KR", "TT/MM/JJ (mehrdeutig, auch MM/TT/JJ möglich)", "01.04.2027"},
        {{"01/04/27"},
         "C",
         "TT/MM/JJ (mehrdeutig, auch MM/TT/JJ oder JJ/MM/TT möglich; wie auf diesem System)",
         "01.04.2027"},
        // Of no locale's form (a letter that Windows-1252 lost): read as its numbers stand.
        {{"2.01.27 г."},
         "de_DE",
         "TT.MM.JJ ?. (mehrdeutig, auch MM.TT.JJ ?. möglich; wie auf diesem System)",
         "02.01.2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read_as.toStdString());
        QStringList lines{xcode_csv_header()};
        for (const QString& d : c.dates) lines << reception_row(d, QStringLiteral("23:00:00"));
        const RunFile run =
            analyze_run_bytes(crlf(lines), QStringLiteral("e.csv"), nullptr, locale_named(c.here));
        EXPECT_EQ(run.rows, c.dates.size());
        EXPECT_EQ(read_as(run), c.read_as);
        EXPECT_EQ(run_time_text(run.first).left(10), c.first);
        EXPECT_EQ(run.dates_ambiguous(), c.read_as.contains(QStringLiteral("mehrdeutig")));
    }
}

// Every locale writes a run across midnight with the tests' own rows and
// files, and reads it back as written, on its own system and on others.
TEST(RunDateOrder, EveryLocalesRunReadsBack) {
    struct Case {
        const char* locale;
        const char* written;  // the date of the first row, as the file holds it
        QString read_as;
    };
    const Case cases[] = {
        {"C", "4 Jan 2027", "TT MMM JJJJ (Monat als Name)"},
        {"de_DE", "04.01.27", "TT.MM.JJ (durch die Form eindeutig)"},
        {"en_US", "1/4/27", "MM/TT/JJ (aus der Folge der Tage)"},
        {"en_GB", "04/01/2027", "TT/MM/JJJJ (durch die Form eindeutig)"},
        {"ko_KR", "27. 1. 4.", "JJ. MM. TT. (durch die Form eindeutig)"},
        {"fi_FI", "4.1.2027", "TT.MM.JJJJ (durch die Form eindeutig)"},
        {"ar_EG", "4/1/2027", "TT/MM/JJJJ (durch die Form eindeutig)"},
        {"fa_IR", "2027/1/4", "JJJJ/MM/TT (Jahr vorn)"},
        {"bg_BG", "2027-01-04", "JJJJ-MM-TT (Jahr vorn)"},
        {"hu_HU", "2027. 01. 04.", "JJJJ. MM. TT. (Jahr vorn)"},
        {"es_PA", "01/04/27", "MM/TT/JJ (aus der Folge der Tage)"},
        {"eu_ES", "27/1/4", "JJ/MM/TT (durch die Form eindeutig)"},
    };
    const QDateTime rows[] = {utc(2027, 1, 4, 23, 59, 40), utc(2027, 1, 4, 23, 59, 50),
                              utc(2027, 1, 5, 0, 0, 0), utc(2027, 1, 5, 0, 0, 10)};
    T_tele_get_sensorstatus status;
    status.Data = {3, 12, 40, 3, 0, 17, 0};
    const SensorView view = make_sensor_view(status);
    const XcodeShown code{QStringLiteral("u----uuuo"), QStringLiteral("Wind stark"),
                          QStringLiteral("Nord Oben")};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QLocale writer = locale_named(c.locale);
        const QString sensor = dir.filePath(QStringLiteral("s_%1.csv").arg(c.locale));
        const QString reception = dir.filePath(QStringLiteral("e_%1.csv").arg(c.locale));
        create_text_file(sensor, sensor_csv_header());
        create_text_file(reception, xcode_csv_header());
        for (const QDateTime& t : rows) {
            const QDate day = t.date();
            const Timestamp when{writer.toString(day, QLocale::ShortFormat),
                                 t.time().toString(QStringLiteral("hh:mm:ss")), day};
            append_text_line(sensor, sensor_csv_row(view, when));
            append_text_line(reception, xcode_csv_row(code, when));
        }
        EXPECT_TRUE(read_file_bytes(sensor).contains(QByteArray(";") + c.written + ";23:59:40\r\n"))
            << c.locale;
        for (const QString& file : {sensor, reception}) {
            for (const char* here : {c.locale, "C", "de_DE", "en_US"}) {
                SCOPED_TRACE(std::string(c.locale) + " read on " + here + " " + file.toStdString());
                const RunFile run = analyze_run_file(file, nullptr, locale_named(here));
                EXPECT_EQ(run.rows, 4);
                EXPECT_EQ(run.malformed, 0);
                EXPECT_EQ(run.start_time(), rows[0]);
                EXPECT_EQ(run.end_time(), rows[3]);
                EXPECT_EQ(read_as(run), c.read_as);
                EXPECT_FALSE(run.dates_ambiguous());
            }
        }
    }
}

// One impossible date among good rows is named; the others are read as if
// it were not there.
TEST(RunDateOrder, OneBadDateLeavesTheOtherRowsAsTheyAre) {
    struct Case {
        QStringList good;  // the first before the bad row, the others after it
        QString bad;
        QString why;
        QString read_as;
    };
    const QStringList de{"02.01.27", "03.01.27", "03.01.27"};
    const QStringList us{"1/13/27", "1/14/27", "1/14/27"};
    const QString de_order = QStringLiteral("TT.MM.JJ (durch die Form eindeutig)");
    const Case cases[] = {
        {de, "32.01.27", "Datum nicht lesbar: '32.01.27'", de_order},
        {de, "31.02.27", "Datum nicht lesbar: '31.02.27'", de_order},
        {de, "13.13.27", "Datum nicht lesbar: '13.13.27'", de_order},
        {de, "99.99.99", "Datum nicht lesbar: '99.99.99'", de_order},
        {de, "3.1.", "Datum nicht lesbar: '3.1.'", de_order},
        {us, "13/1/27", "Datum passt nicht zu MM/TT/JJ wie die übrigen: '13/1/27'",
         "MM/TT/JJ (die meisten Zeilen)"},
        // Month and day of no locale's order with dots: read, but of no known form.
        {{"04.01.27", "05.01.27", "05.01.27"},
         "01.13.27",
         "Datum passt nicht zu TT.MM.JJ wie die übrigen: '01.13.27'",
         "TT.MM.JJ (die meisten Zeilen)"},
        {{"4 Jan 2027", "5 Jan 2027", "5 Jan 2027"},
         "32 Jan 2027",
         "Datum nicht lesbar: '32 Jan 2027'",
         "TT MMM JJJJ (Monat als Name)"},
    };
    for (const Case& c : cases) {
        for (bool sensor : {true, false}) {
            SCOPED_TRACE((c.bad + (sensor ? " sensor" : " reception")).toStdString());
            const auto row = sensor ? sensor_row : reception_row;
            const QStringList lines{sensor ? sensor_csv_header() : xcode_csv_header(),
                                    row(c.good[0], QStringLiteral("23:59:50")),
                                    row(c.bad, QStringLiteral("23:59:55")),
                                    row(c.good[1], QStringLiteral("00:00:00")),
                                    row(c.good[2], QStringLiteral("00:00:10"))};
            const RunFile run = analyze_run_bytes(crlf(lines), QStringLiteral("f.csv"), nullptr,
                                                  QLocale(QLocale::German, QLocale::Germany));
            EXPECT_EQ(run.rows, 3);
            EXPECT_EQ(run.malformed, 1);
            ASSERT_EQ(run.problems.size(), 1u);
            EXPECT_EQ(run.problems[0].line, 3);
            EXPECT_EQ(run.problems[0].why, c.why);
            EXPECT_EQ(read_as(run), c.read_as);
            EXPECT_EQ(run.last - run.first, 20);
        }
    }
}

// Dates of no known form never outvote those of one, however many.
TEST(RunDateOrder, DatesOfNoKnownFormDoNotOutvoteTheOthers) {
    const RunFile run = analyze_run_bytes(
        crlf({xcode_csv_header(), reception_row(QStringLiteral("04.01.27"), "10:00:00"),
              reception_row(QStringLiteral("01.13.27"), "10:00:10"),
              reception_row(QStringLiteral("01.14.27"), "10:00:20")}),
        QStringLiteral("e.csv"));
    EXPECT_EQ(run.rows, 1);
    EXPECT_EQ(read_as(run), QStringLiteral("TT.MM.JJ (die meisten Zeilen)"));
    EXPECT_EQ(run.start_time(), utc(2027, 1, 4, 10, 0, 0));
    EXPECT_EQ(run.malformed, 2);
}

// A month at one row a minute with one impossible date in the middle: every
// other row is read, the one named.
TEST(RunDateOrder, AMonthWithOneBadRowInTheMiddle) {
    QStringList lines{sensor_csv_header()};
    const QLocale de(QLocale::German, QLocale::Germany);
    constexpr int kRows = 31 * 24 * 60;
    QDateTime t = utc(2027, 1, 1, 0, 0, 0);
    for (int i = 0; i < kRows; ++i, t = t.addSecs(60)) {
        if (i == kRows / 2)
            lines << sensor_row(QStringLiteral("32.01.27"), QStringLiteral("12:00:30"));
        lines << sensor_row(de.toString(t.date(), QLocale::ShortFormat),
                            t.time().toString(QStringLiteral("hh:mm:ss")));
    }
    const RunFile run = analyze_run_bytes(crlf(lines), QStringLiteral("monat.csv"), nullptr, de);
    EXPECT_EQ(run.rows, kRows);
    EXPECT_EQ(run.malformed, 1);
    ASSERT_EQ(run.problems.size(), 1u);
    EXPECT_EQ(run.problems[0].line, kRows / 2 + 2);
    EXPECT_EQ(run.problems[0].why, QStringLiteral("Datum nicht lesbar: '32.01.27'"));
    EXPECT_EQ(run.start_time(), utc(2027, 1, 1, 0, 0, 0));
    EXPECT_EQ(run.end_time(), utc(2027, 1, 31, 23, 59, 0));
    EXPECT_EQ(run.interval_seconds, 60);
    EXPECT_TRUE(run.gaps.empty());
}

// Where the order is a guess, the text and the JSON say so, and which orders
// were left.
TEST(RunDateOrder, AGuessIsSaidInTheFiguresAndTheJson) {
    const QByteArray bytes =
        crlf({sensor_csv_header(), sensor_row(QStringLiteral("1/4/27"), QStringLiteral("10:00:00")),
              sensor_row(QStringLiteral("1/4/27"), QStringLiteral("10:00:30"))});
    const RunFile run = analyze_run_bytes(bytes, QStringLiteral("us.csv"), nullptr,
                                          QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(run_figure_texts(run).contains(QStringLiteral(
        "Datum gelesen als: MM/TT/JJ (mehrdeutig, auch TT/MM/JJ möglich; wie auf diesem System)")));
    EXPECT_EQ(run_date_warning(run),
              QStringLiteral("Datum mehrdeutig: als MM/TT/JJ gelesen, auch TT/MM/JJ möglich."));
    const QJsonObject o = run_figures_json(run);
    EXPECT_TRUE(o["date_ambiguous"].toBool());
    const QJsonObject form = o["date_forms"].toArray().at(0).toObject();
    EXPECT_EQ(form["order"].toString(), QStringLiteral("MM/TT/JJ"));
    EXPECT_TRUE(form["ambiguous"].toBool());
    EXPECT_EQ(form["others"].toArray(), QJsonArray{QStringLiteral("TT/MM/JJ")});
    EXPECT_EQ(form["rows"].toInteger(), 2);
    EXPECT_EQ(o["first"].toString(), QStringLiteral("2027-01-04T10:00:00"));
}

// Rows of a test and none readable: said, naming the first; a header alone
// is a run that has just begun.
TEST(RunDateOrder, NothingReadableIsNoEmptyRun) {
    const RunFile none = analyze_run_bytes(
        crlf({sensor_csv_header(),
              sensor_row(QStringLiteral("32.01.27"), QStringLiteral("10:00:00")),
              sensor_row(QStringLiteral("33.01.27"), QStringLiteral("10:00:30"))}),
        QStringLiteral("kaputt.csv"));
    EXPECT_TRUE(none.nothing_readable());
    EXPECT_EQ(run_unreadable_text(none),
              QStringLiteral("Keine der 2 Zeilen des Laufs ist lesbar (Zeile 2: Datum nicht "
                             "lesbar: '32.01.27')."));
    EXPECT_EQ(run_figures_json(none)["error"].toString(), run_unreadable_text(none));
    const RunFile one = analyze_run_bytes(crlf({xcode_csv_header(), QStringLiteral("|xx|;;;;")}),
                                          QStringLiteral("e.csv"));
    EXPECT_EQ(run_unreadable_text(one),
              QStringLiteral("Die Zeile des Laufs ist nicht lesbar (Zeile 2: Empfangener Code "
                             "nicht lesbar: '|xx|')."));
    EXPECT_EQ(run_date_warning(none), QString());
    const RunFile begun = analyze_run_bytes(crlf({sensor_csv_header()}), QStringLiteral("neu.csv"));
    EXPECT_FALSE(begun.nothing_readable());
    EXPECT_EQ(begun.rows, 0);
    EXPECT_FALSE(run_figures_json(begun).contains(QStringLiteral("error")));
}

}  // namespace
