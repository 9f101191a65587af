// "Lauf öffnen…": a past run's file into the chart and its figures while a
// test runs on, "Diagramm speichern" on it, "Live" back; a reception run
// into the counts, from either page.

#include "diag/endurance_test.h"
#include "diag/run_output.h"
#include "diag/sensor_status.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "diag/xcode.h"
#include "files/text_file.h"
#include "form_fixture.h"

#include <QImage>
#include <QTableView>
#include <QTemporaryDir>

namespace {

class OpenRunTest : public ConnectedFormTest {
  protected:
    QTemporaryDir dir;
    SensorPage& sp() { return *peer(form).sensor_page(); }
    ReceptionPage& ep() { return *peer(form).reception_page(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Writes the lines in Windows-1252 with CRLF ends and returns the path, so that a call can be
    // queued directly as a dialog's answer.
    QString write(const char* name, const QStringList& lines) {
        QByteArray bytes;
        for (const QString& l : lines) bytes += to_windows1252(l) + "\r\n";
        // write_file calls back for pieces until it gets false. The first call hands over
        // everything and sets done, the second ends the file. The lambda is mutable because done
        // is its own copy and has to change between calls.
        write_file(path(name), [&, done = false](QByteArray& piece) mutable {
            if (done) return false;
            piece = bytes;
            return done = true;
        });
        return path(name);
    }
    // An hour at 30 s with a 10-minute outage after the first quarter.
    QString sensor_file() {
        QStringList lines{sensor_csv_header()};
        // Seconds since midnight, starting at 10:00:00; hours, minutes and seconds are split off
        // again for each row.
        int second = 10 * 3600;
        for (int i = 0; i < 100; ++i) {
            const QString time = QStringLiteral("%1:%2:%3")
                                     .arg(second / 3600, 2, 10, QLatin1Char('0'))
                                     .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(second % 60, 2, 10, QLatin1Char('0'));
            const QString sun = QString::number(i % 50);
            // Side and wind, then twelve sun values, five flags, date and time make 21 fields, the
            // number by which a sensor run is recognised.
            QStringList f{QStringLiteral("Ost"), QString::number(i % 30)};
            for (int z = 0; z < 12; ++z) f << sun;
            f << QStringLiteral("Nein") << QStringLiteral("Nein") << QStringLiteral("Nein")
              << QStringLiteral("Nein") << QStringLiteral("Nein") << QStringLiteral("02.01.27")
              << time;
            lines << f.join(u';');
            // Row 24 is at 24 * 30 s, so 10:12:00; the step after it is 600 s instead of 30, which
            // puts row 25 at 10:22:00 and the last row at 10:59:00.
            second += i == 24 ? 600 : 30;
        }
        return write("alt.csv", lines);
    }
};

TEST_F(OpenRunTest, SensorRunIntoTheChartBesideTheRunningTest) {
    sp().Edit_AInt->setText(QStringLiteral("1"));
    dialogs.answers.push_back(path("live.csv"));
    sp().bt_ZK3_DT->click();
    run(100);
    // Taken before the file is opened, as the mark the live series has to pass while the opened
    // run is on display.
    const std::size_t live_before = sp().chart->series().readings().size();
    ASSERT_GT(live_before, 0u);

    const QString file = sensor_file();
    dialogs.answers.push_back(file);
    ep().open_run->click();  // either page's button opens either kind
    EXPECT_EQ(dialogs.asked.back().default_ext, "csv");
    ASSERT_TRUE(sp().chart->showing_opened());
    // The click was on the reception page, but the kind of file decides where it is shown: a
    // sensor run brings tab 0 to the front.
    EXPECT_EQ(peer(form).pages()->currentIndex(), 0);
    EXPECT_EQ(sp().chart->shown().readings().size(), 100u);
    // The outage breaks the lines.
    EXPECT_EQ(sp().chart->drawn_pieces(0).size(), 2);
    // Opening a run switches the chart to its whole length; going back to live further down has to
    // undo that.
    EXPECT_TRUE(sp().chart->ChartAll->isChecked());
    EXPECT_FALSE(sp().run_view->isHidden());
    EXPECT_EQ(sp().run_view->title(), QStringLiteral("Lauf: alt.csv"));
    // The figures shown must be those of a separate analysis of the same file. The gap is then
    // checked literally as well, so an error common to both would not pass.
    EXPECT_EQ(sp().run_view->text->toPlainText(), run_figures_text(analyze_run_file(file)));
    EXPECT_TRUE(sp().run_view->date_warning->isHidden());
    EXPECT_TRUE(sp().run_view->text->toPlainText().contains(
        QStringLiteral("Lücken über 3 Intervalle: 1\n  ab 02.01.2027 10:12:00: 00:10:00")));

    // The running test goes on writing and recording meanwhile.
    run(100);
    // series() is the running test's data and shown() is what the chart draws. While a run is open
    // they differ, and readings must keep arriving in the first.
    EXPECT_GT(sp().chart->series().readings().size(), live_before);
    EXPECT_TRUE(peer(form).sensor_test()->running());

    dialogs.answers.push_back(path("alt.png"));
    sp().chart->SaveChart->click();
    // The picture is saved while the opened run is shown and has to be one Qt can load again.
    EXPECT_FALSE(QImage(path("alt.png")).isNull());
    EXPECT_TRUE(dialogs.errors().empty());

    sp().run_view->live->click();
    EXPECT_FALSE(sp().chart->showing_opened());
    EXPECT_TRUE(sp().run_view->isHidden());
    EXPECT_FALSE(sp().chart->ChartAll->isChecked());
    // Compares addresses, not contents: after "Live" the chart must draw the live series itself,
    // not a copy that would stop growing.
    EXPECT_EQ(&sp().chart->shown(), &sp().chart->series());
}

TEST_F(OpenRunTest, ReceptionRunIntoTheCountsAndLiveBack) {
    // The last row has no time and so only four of five fields. It must be reported and left out
    // of the counts, which end at 2 with the time of the second row.
    const QString file = write(
        "empfang.csv", {xcode_csv_header(), "|u----uuuo|;Wind stark;Nord Oben;02.01.27;10:00:00",
                        "|u----uuuo|;Wind stark;Nord Oben;02.01.27;10:00:09",
                        "|u----uuuo|;Wind stark;Nord;02.01.27"});
    dialogs.answers.push_back(file);
    sp().chart->open_run->click();
    EXPECT_EQ(peer(form).pages()->currentIndex(), 2);
    const QAbstractItemModel* shown = ep().counts_view->model();
    // The view gets a model of its own for the opened run, so the counts of the live test are not
    // mixed with those of the file.
    ASSERT_NE(shown, &peer(form).empfang_test()->counts());
    const int wind_stark = XcodeCounts::kind_line(QStringLiteral("Wind stark"));
    EXPECT_EQ(shown->index(wind_stark, XcodeCounts::COUNT).data().toString(), "2");
    EXPECT_EQ(shown->index(wind_stark, XcodeCounts::LAST).data().toString(), "02.01.2027 10:00:09");
    EXPECT_TRUE(ep().figures->isHidden());
    EXPECT_EQ(ep().run_view->title(), QStringLiteral("Lauf: empfang.csv"));
    EXPECT_TRUE(ep().run_view->text->toPlainText().endsWith(
        QStringLiteral("Fehlerhafte Zeilen: 1\n  Zeile 4: nur 4 von 5 Feldern, abgeschnitten")));
    EXPECT_FALSE(sp().chart->showing_opened());

    ep().run_view->live->click();
    // Going back puts the live test's own model into the view again, and its figures reappear in
    // place of the run's.
    EXPECT_EQ(ep().counts_view->model(), &peer(form).empfang_test()->counts());
    EXPECT_FALSE(ep().figures->isHidden());
    EXPECT_TRUE(ep().run_view->isHidden());
}

TEST_F(OpenRunTest, AFileOfNoTestIsSaidAndWhatIsShownStays) {
    // A good run is opened first, so that there is something the failed attempts below could
    // wrongly replace.
    dialogs.answers.push_back(sensor_file());
    sp().chart->open_run->click();
    ASSERT_TRUE(sp().chart->showing_opened());
    // Three fields fit neither kind of run, so this file is refused by its shape before any date
    // is read.
    dialogs.answers.push_back(write("konfig.txt", {"26;0;0"}));
    sp().chart->open_run->click();
    dialogs.answers.push_back(path("fehlt.csv"));
    sp().chart->open_run->click();
    dialogs.answers.push_back(write(
        "kaputt.csv", {xcode_csv_header(), "|u----uuuo|;Wind stark;Nord Oben;32.01.27;10:00:00",
                       "|u----uuuo|;Wind stark;Nord Oben;99.99.99;10:00:09"}));
    ep().open_run->click();
    EXPECT_EQ(
        dialogs.errors(),
        (std::vector<QString>{QStringLiteral("Keine CSV-Datei eines Dauertests: keine Zeile mit 21 "
                                             "(Sensoren) oder 5 Feldern (Empfang)."),
                              QStringLiteral("Datei nicht gefunden."),
                              QStringLiteral("Keine der 2 Zeilen des Laufs ist lesbar (Zeile 2: "
                                             "Datum nicht lesbar: '32.01.27').")}));
    // The last attempt came from the reception page, yet a failed one must neither change tabs nor
    // open the run view there.
    EXPECT_EQ(peer(form).pages()->currentIndex(), 0);
    EXPECT_TRUE(ep().run_view->isHidden());
    EXPECT_TRUE(sp().chart->showing_opened());
    EXPECT_EQ(sp().run_view->title(), QStringLiteral("Lauf: alt.csv"));
}

// A run whose dates fit two orders is shown, saying that the one taken is a guess.
TEST_F(OpenRunTest, AnAmbiguousDateIsSaidBesideTheFigures) {
    // 1/4/27 can be 1 April or 4 January, and a single row offers nothing to decide between them.
    dialogs.answers.push_back(
        write("us.csv", {xcode_csv_header(), "|u----uuuo|;Wind stark;Nord Oben;1/4/27;10:00:00"}));
    sp().chart->open_run->click();
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_TRUE(ep().run_view->text->toPlainText().contains(QStringLiteral("Datum gelesen als: ")));
    EXPECT_TRUE(ep().run_view->text->toPlainText().contains(QStringLiteral("(mehrdeutig, auch ")));
    // The warning is a field of its own beside the figures; for the dotted dates of the sensor run
    // above it stays hidden.
    EXPECT_FALSE(ep().run_view->date_warning->isHidden());
    EXPECT_EQ(ep().run_view->date_warning->objectName(),
              QStringLiteral("EM_RunFiguresDateWarning"));
    EXPECT_TRUE(
        ep().run_view->date_warning->text().startsWith(QStringLiteral("Datum mehrdeutig: als ")));
}

}  // namespace
