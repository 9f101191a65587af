// The chart and the run figures of both endurance tests in the window,
// against the controller model in driven ticks.

#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "diag/xcode_counts.h"
#include "files/text_file.h"
#include "form_fixture.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Checks what the window shows against what the controller model really sent. SetUp hooks the
// model's send callback and collects the sensor frames, so where corruption makes the counts vary,
// the expected numbers come from that list. A test queues its dialog answers, clicks a page's
// button, moves time on with run(ticks), and then reads the test objects, the figure labels, the
// chart and the CSV file. Twenty ticks make one second, so run(20 * 5) is five seconds. An answer
// must be queued before the click that asks for it.
class RunFiguresTest : public ConnectedFormTest {
  protected:
    QTemporaryDir dir;
    // Sensor status frames as the model sent them, and whether each was corrupted.
    std::vector<std::pair<std::vector<std::uint8_t>, bool>> sensor_frames;

    // The hook goes in after the base SetUp. It takes frames of 12 bytes (3 of header, 7 of
    // payload, 2 of CRC) with length 7. An intact frame must also have type 19; a corrupted one is
    // taken whatever its type byte says, so that it still counts as an answer that was sent.
    void SetUp() override {
        ConnectedFormTest::SetUp();
        model.on_send = [this](const std::vector<std::uint8_t>& f, bool corrupted) {
            if (f.size() == 12 && f[2] == 7 && (f[1] == 19 || corrupted))
                sensor_frames.emplace_back(f, corrupted);
        };
    }
    SensorPage& sp() { return *peer(form).sensor_page(); }
    ReceptionPage& ep() { return *peer(form).reception_page(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The interval is in seconds, and "0" means a request in each tick. The file name is queued
    // first because the click asks for it at once. The assertion at the end leaves only this
    // helper, not the calling test, which would go on with no test running.
    void start_sensor_test(const char* interval, const char* file) {
        sp().Edit_AInt->setText(QString::fromLatin1(interval));
        dialogs.answers.push_back(path(file));
        sp().bt_ZK3_DT->click();
        ASSERT_TRUE(peer(form).sensor_test()->running());
    }
    // The texts in the order of the box. For the sensor test, index 0 is the run time, 1 the
    // requests, 2 the rows written, 4 the missed answers, 7 the rows that could not be written and
    // 8 the file. The reception box has a shorter list of its own, with the file last.
    QStringList figures(const FiguresBox* box) const {
        QStringList out;
        for (const QLabel* l : box->values()) out << l->text();
        return out;
    }
};

TEST_F(RunFiguresTest, HundredReadingsGoIntoTheChartExactlyAndInOrder) {
    start_sensor_test("1", "sensor.csv");
    while (sensor_frames.size() < 100) run(20);
    run(2);  // the last answer is on its way
    ASSERT_EQ(sensor_frames.size(), 100u);

    const auto& readings = sp().chart->series().readings();
    ASSERT_EQ(readings.size(), 100u);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        SCOPED_TRACE(i);
        // The payload starts at byte 3, so wind is byte 4, the four sun values are bytes 5 to 8
        // and the report is byte 9.
        const auto& payload = sensor_frames[i].first;  // A5, type, length, 7 bytes, CRC
        EXPECT_FALSE(sensor_frames[i].second);
        EXPECT_EQ(readings[i].wind, payload[4]);
        for (std::size_t f = 0; f < 4; ++f) EXPECT_EQ(readings[i].sun[f], payload[5 + f]);
        EXPECT_EQ(readings[i].report, payload[9]);
        if (i > 0) {
            EXPECT_EQ(readings[i].tick - readings[i - 1].tick, 20u);  // one a second
        }
    }
    sp().chart->redraw();
    // The first line of the chart is wind. It must hold one point per reading, with nothing
    // thinned out or merged.
    const QList<QPointF> wind = sp().chart->lines[0]->points();
    ASSERT_EQ(wind.size(), 100);
    for (qsizetype i = 0; i < wind.size(); ++i)
        EXPECT_EQ(wind[i].y(), sensor_frames[static_cast<std::size_t>(i)].first[4]);
}

TEST_F(RunFiguresTest, FiguresCountRequestsRowsAndMissesAlsoWithCorruptedAnswers) {
    model.faults.corrupt_share = 0.3;
    start_sensor_test("1", "sensor.csv");
    // Requests go out at ticks 0, 20, 40 and so on up to 1200, which makes 61. The 10 ticks after
    // that let the last answer arrive but end before the next request at 1220.
    run(20 * 60 + 10);  // a minute: 61 requests, the last one answered
    sp().bt_ZK3_DT->click();

    ASSERT_EQ(sensor_frames.size(), 61u);
    std::uint64_t intact = 0, missed = 0;
    // A corrupted answer becomes a miss only when the next request goes out. A corrupted last
    // frame is therefore neither a row nor a miss, and the two counts may add up to 60 instead of
    // 61.
    for (std::size_t i = 0; i < sensor_frames.size(); ++i) {
        if (!sensor_frames[i].second) {
            ++intact;
        } else if (i + 1 < sensor_frames.size()) {
            ++missed;  // the last request's second is not over yet
        }
    }
    // Guards against an empty check: with a share of 0.3, about 18 of the 60 answers that can be
    // missed should be corrupted.
    ASSERT_GT(missed, 5u);
    const SensorTest& test = *peer(form).sensor_test();
    EXPECT_EQ(test.requests_sent(), 61u);
    EXPECT_EQ(test.rows_written(), intact);
    EXPECT_EQ(test.answers_missed(), missed);
    // Each line ends in a line feed, so the split gives one empty piece after the last row. A
    // header and 43 rows, for example, give 45 pieces.
    const QList<QByteArray> rows = read_file_bytes(path("sensor.csv")).split('\n');
    EXPECT_EQ(static_cast<std::uint64_t>(rows.size()) - 2, intact);  // header, last line end
    EXPECT_EQ(
        figures(sp().figures),
        (QStringList{"00:01:00", "61", QString::number(intact), "0", QString::number(missed), "0",
                     QString::number(intact), "0", QDir::toNativeSeparators(path("sensor.csv"))}));
    // Corrupted answers leave no reading in the chart, so it holds as many readings as the file
    // has rows.
    EXPECT_EQ(sp().chart->series().readings().size(), intact);
}

// F5 while the test runs: its request is counted with the test's, so rows
// never outnumber requests and the figures add up.
TEST_F(RunFiguresTest, F5DuringATestIsCountedWithItsRequests) {
    start_sensor_test("1", "sensor.csv");
    run(10);
    // The clicks come 10, 35 and 60 ticks after the start. Their distance of 25 ticks differs from
    // the test's own 20, so they fall at different points of its second.
    for (int i = 0; i < 3; ++i) {
        sp().Bt_get_sensordaten->click();
        run(25);
    }
    run(20 * 5);
    sp().bt_ZK3_DT->click();
    const SensorTest& test = *peer(form).sensor_test();
    EXPECT_LE(test.rows_written(), test.requests_sent());
    // A request still waiting is in neither count. The sum is exact only because the test is
    // stopped after the last answer has come in.
    EXPECT_EQ(test.rows_written() + test.answers_missed(), test.requests_sent());
    const QList<QByteArray> rows = read_file_bytes(path("sensor.csv")).split('\n');
    EXPECT_EQ(static_cast<std::uint64_t>(rows.size()) - 2, test.rows_written());
}

TEST_F(RunFiguresTest, ASilentControllerMissesEveryRequest) {
    model.faults.silent = true;
    // At interval 0 the request of the start and one in each of the 100 ticks make 101, even
    // though no answer ever comes.
    start_sensor_test("0", "sensor.csv");
    run(100);
    // Each request is missed when the next goes out; the last still waits.
    EXPECT_EQ(peer(form).sensor_test()->requests_sent(), 101u);
    EXPECT_EQ(peer(form).sensor_test()->answers_missed(), 100u);
    EXPECT_EQ(peer(form).sensor_test()->rows_written(), 0u);
}

// "Laufzeit" is time, not ticks: a window stopped for 5 s (SIGSTOP, a tick
// held up) shows the 5 s, while the requests keep their pace in ticks.
TEST_F(RunFiguresTest, LaufzeitCountsAGapInTheTicks) {
    start_sensor_test("1", "sensor.csv");
    dialogs.answers.push_back(path("empfang.csv"));
    ep().reception_test_button->click();
    run(3 * kTicksPerSecond);
    // Moves the clock on without running a tick. The run time is then 3 s of ticks, 5 s of gap and
    // 1 s of ticks, or 9000 ms, while requests go out only at tick seconds 0 to 4, which makes 5.
    clock_jump_ms += 5000;
    run(kTicksPerSecond);
    EXPECT_EQ(peer(form).sensor_test()->running_ms(), 9000);
    EXPECT_EQ(peer(form).empfang_test()->running_ms(), 9000);
    EXPECT_EQ(peer(form).sensor_test()->requests_sent(), 5u) << "one a second of ticks";
    sp().bt_ZK3_DT->click();
    ep().reception_test_button->click();
    EXPECT_EQ(figures(sp().figures).value(0), "00:00:09");
    EXPECT_EQ(figures(ep().figures).value(0), "00:00:09");
    clock_jump_ms += 60'000;
    run(kTicksPerSecond);
    EXPECT_EQ(figures(sp().figures).value(0), "00:00:09") << "stopped: it stays";
}

TEST_F(RunFiguresTest, ReceptionFiguresAndCountsTableAddUp) {
    dialogs.answers.push_back(path("empfang.csv"));
    ep().reception_test_button->click();
    run(2);  // the configuration comes back
    // The reports start only once the configuration is back, so that each code can be matched to
    // it. At one per 200 ms, 30 s bring 150.
    model.set_xcode_interval_ms(200);
    run(20 * 30 + 1);  // 30 s: 150 reports, the last taken in the extra tick
    ep().reception_test_button->click();

    const ReceptionTest& test = *peer(form).empfang_test();
    EXPECT_EQ(test.codes_received(), 150u);
    EXPECT_EQ(test.rows_written(), 150u);
    EXPECT_EQ(figures(ep().figures), (QStringList{"00:00:30", "150", "150", "0", "0",
                                                  QDir::toNativeSeparators(path("empfang.csv"))}));
    const QAbstractItemModel* table = ep().counts_view->model();
    ASSERT_NE(table, nullptr);
    // The table has two parts: the first kKinds lines count by kind, the lines below by row. Each
    // report is counted once in both, so each part must add up to 150 by itself.
    std::uint64_t kinds = 0, rows = 0;
    for (int line = 0; line < table->rowCount(); ++line) {
        const std::uint64_t n = table->index(line, XcodeCounts::COUNT).data().toULongLong();
        (line < XcodeCounts::kKinds ? kinds : rows) += n;
    }
    EXPECT_EQ(kinds, 150u);
    EXPECT_EQ(rows, 150u);
    // The model's codes are made from its configuration, which came back.
    const int unknown = XcodeCounts::row_line(QStringLiteral("unbekannt"));
    EXPECT_EQ(table->index(unknown, XcodeCounts::COUNT).data().toString(), "0");
    EXPECT_EQ(ep().counts_view->objectName(), QStringLiteral("EM_Counts"));
}

TEST_F(RunFiguresTest, RunningTestsNamesEachRunningTestWithItsTimeOnEveryPage) {
    auto* running = form->findChild<QLabel*>(QStringLiteral("RunningTests"));
    ASSERT_NE(running, nullptr);
    // isVisible() is true only when the parent windows are shown too, so the checks on the pages
    // below need the form on screen.
    form->show();
    EXPECT_TRUE(running->isHidden());
    start_sensor_test("30", "sensor.csv");
    run(20 * 5);
    dialogs.answers.push_back(path("empfang.csv"));
    ep().reception_test_button->click();
    run(20 * 3);
    // The sensor test has run for 5 s and then 3 s more, the reception test only for the last 3 s.
    const QString both = QStringLiteral("Dauertest 00:00:08 · Empfangsdauertest 00:00:03");
    for (int page = 0; page < peer(form).pages()->count(); ++page) {
        SCOPED_TRACE(page);
        peer(form).pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        EXPECT_TRUE(running->isVisible());
        EXPECT_EQ(running->text(), both);
    }
    EXPECT_EQ(running->accessibleName(), "Laufende Tests: " + both);
    sp().bt_ZK3_DT->click();
    // The label is looked at after one more tick, once the stopped test has had time to drop out
    // of it.
    run(1);
    EXPECT_EQ(running->text(), "Empfangsdauertest 00:00:03");
    ep().reception_test_button->click();
    run(1);
    EXPECT_TRUE(running->isHidden());
}

// "Beenden" and the window's own close ask only while a test runs.
TEST_F(RunFiguresTest, QuittingAsksFirstOnlyWhileATestRuns) {
    const QString asked = QStringLiteral("Es laufen noch Tests. Trotzdem beenden?");
    form->show();
    start_sensor_test("30", "sensor.csv");
    // Starting the test has already recorded its file dialog here. Without clearing, the
    // comparison below would find more than the question.
    dialogs.shown.clear();
    dialogs.replies = {false};
    peer(form).quit_button()->click();
    EXPECT_EQ(dialogs.shown,
              (std::vector<ScriptedDialogs::Shown>{{ScriptedDialogs::Kind::Question, asked}}));
    EXPECT_TRUE(form->isVisible()) << "No: the test goes on";
    EXPECT_TRUE(peer(form).sensor_test()->running());
    EXPECT_TRUE(device->is_open);

    dialogs.replies = {false};
    // close() returns false when the window refuses the close event, which is how the "No" shows
    // here.
    EXPECT_FALSE(form->close()) << "closing the window asks the same";
    EXPECT_EQ(dialogs.shown.size(), 2u);

    dialogs.replies = {true};
    peer(form).quit_button()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(device->is_open);
}

TEST_F(RunFiguresTest, WithoutARunningTestQuittingClosesAtOnce) {
    form->show();
    // Starts a test and stops it again, so that a test which has run but is over is shown not to
    // ask.
    start_sensor_test("30", "sensor.csv");
    sp().bt_ZK3_DT->click();  // stopped again
    dialogs.shown.clear();
    peer(form).quit_button()->click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RunFiguresTest, EndingFromOutsideDoesNotAsk) {
    form->show();
    start_sensor_test("30", "sensor.csv");
    dialogs.shown.clear();
    form->end_now();  // SIGTERM, SIGINT, SIGHUP
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RunFiguresTest, HandReadingsGoIntoTheChartAndANewRunStartsEmpty) {
    for (int i = 0; i < 3; ++i) {
        sp().Bt_get_sensordaten->click();
        run(2);
    }
    EXPECT_EQ(sp().chart->series().readings().size(), 3u);
    start_sensor_test("30", "sensor.csv");
    // The three readings taken by hand go, and the chart's time begins at 0 again. Afterwards the
    // answer to the start's request and one by hand make 2; the next timed request is 30 s away.
    EXPECT_TRUE(sp().chart->series().readings().empty());
    EXPECT_EQ(sp().chart->series().now(), 0u);
    EXPECT_EQ(figures(sp().figures)[1], "1");  // the request of the start
    run(2);
    sp().Bt_get_sensordaten->click();  // by hand during the run
    run(2);
    EXPECT_EQ(sp().chart->series().readings().size(), 2u);
}

// A file that cannot be written during a test at 0 s: one box, not one per
// answer, so "Dauertest beenden" stays in reach; the figures count the rows
// lost and show the file in red until a row is written again.
TEST_F(RunFiguresTest, AFileThatCannotBeWrittenShowsOneBoxAndTheFiguresNameIt) {
    start_sensor_test("0", "sensor.csv");
    run(4);
    // A folder under the file's name makes each attempt to write fail, even for a user whom file
    // permissions would not stop.
    ASSERT_TRUE(QFile::remove(path("sensor.csv")));
    ASSERT_TRUE(QDir().mkdir(path("sensor.csv")));
    dialogs.shown.clear();
    run(40);
    EXPECT_EQ(dialogs.errors().size(), 1u);
    const QStringList lost = figures(sp().figures);
    // Index 7 counts the rows lost and index 8 is the file, whose label is the last of the box.
    EXPECT_GT(lost[7].toInt(), 0);
    EXPECT_EQ(sp().figures->values().back()->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_TRUE(sp().figures->values().back()->toolTip().contains(lost[8]));

    ASSERT_TRUE(QDir(path("sensor.csv")).removeRecursively());
    run(40);
    // Writing works again, so there is still just the one box. The lost rows stay counted, more
    // than 30 from the 40 ticks of failure, and only the red goes away.
    EXPECT_EQ(dialogs.errors().size(), 1u);
    const std::uint64_t not_written = peer(form).sensor_test()->rows().not_written();
    EXPECT_GT(not_written, 30u);
    EXPECT_EQ(figures(sp().figures)[7], QString::number(not_written));
    EXPECT_NE(sp().figures->values().back()->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    sp().bt_ZK3_DT->click();
    EXPECT_FALSE(peer(form).sensor_test()->running());
}

TEST_F(RunFiguresTest, OpenFolderHandsTheFilesFolderToTheSystem) {
    EXPECT_FALSE(sp().figures->open_folder->isEnabled());
    start_sensor_test("30", "sensor.csv");
    ASSERT_TRUE(sp().figures->open_folder->isEnabled());
    sp().figures->open_folder->click();
    // The folder is handed over, not the file itself.
    EXPECT_EQ(dialogs.opened, (std::vector<QUrl>{QUrl::fromLocalFile(dir.path())}));
}

TEST_F(RunFiguresTest, SaveChartWritesAPngOrSaysWhyNot) {
    start_sensor_test("0", "sensor.csv");
    run(40);
    dialogs.answers.push_back(path("chart.png"));
    sp().chart->SaveChart->click();
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().default_ext, "png");
    EXPECT_TRUE(dialogs.asked.back().confirm_overwrite);
    // In the test's folder, under the test's file's name and the date.
    EXPECT_EQ(dialogs.asked.back().initial_dir, dir.path());
    EXPECT_EQ(dialogs.asked.back().initial_file, "sensor_15.12.2026.png");
    // A file that is missing or cannot be read gives a null image of width 0, so the size checks
    // also prove that the picture was written.
    const QImage saved(path("chart.png"));
    EXPECT_GE(saved.width(), 1600);
    EXPECT_GE(saved.height(), 900);

    // The folder "missing" does not exist, so the save has to fail and name the path in its
    // message.
    dialogs.answers.push_back(path("missing/chart.png"));
    sp().chart->SaveChart->click();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0],
              QStringLiteral("Das Diagramm konnte nicht gespeichert werden: %1.")
                  .arg(QDir::toNativeSeparators(path("missing/chart.png"))));

    const std::size_t shown = dialogs.shown.size();
    dialogs.answers.push_back(std::nullopt);  // cancelled: nothing more
    sp().chart->SaveChart->click();
    EXPECT_EQ(dialogs.shown.size(), shown + 1);  // only the dialog itself
    EXPECT_TRUE(peer(form).sensor_test()->running());
}

}  // namespace
