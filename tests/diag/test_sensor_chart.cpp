/*
 * Feeds hand-made status records and a hand-driven clock into the sensor series and the chart
 * widget around it, and compares what they draw and save. Time moves only by tick(), 20 to the
 * second, and add() stamps a reading with the tick reached, so the ticks must come before the
 * reading they date. SensorSeries::draw() reduces a span of ticks to points in seconds, with
 * breaks, marks, bands and maxima; the widget shows these in minutes or hours. After a tick a
 * shown widget redraws from the event loop, so the tests call redraw() or processEvents() before
 * they look.
 */
#include "diag/ui/sensor_chart.h"
#include "support/special_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <set>
#include <vector>

namespace {

// Builds the seven data values in the order 3, wind, sun N, O, S, W, report. Each argument is cut
// to 8 bits, so 256 would arrive as 0; callers stay within 0 to 255. In the report 0x80 is rain,
// and 0x40, 0x20, 0x10 and 0x08 are service N, O, S and W.
T_tele_get_sensorstatus record(int wind, std::array<int, 4> sun, int report) {
    T_tele_get_sensorstatus r;
    const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
    r.Data = {3, b(wind), b(sun[0]), b(sun[1]), b(sun[2]), b(sun[3]), b(report)};
    return r;
}

std::vector<double> ys(const QList<QPointF>& points) {
    std::vector<double> out;
    for (const QPointF& p : points) out.push_back(p.y());
    return out;
}

bool ascending_x(const QList<QPointF>& points) {
    for (qsizetype i = 1; i < points.size(); ++i)
        if (points[i].x() < points[i - 1].x()) return false;
    return true;
}

// One reading every `every` ticks, values from f(i).
template <typename F>
void fill(SensorSeries& series, int count, int every, F f) {
    // The ticks come before the reading, so reading i lands (i + 1) * every ticks after the start
    // and nothing lies at the start itself. A second call goes on from the time the series has
    // reached.
    for (int i = 0; i < count; ++i) {
        for (int t = 0; t < every; ++t) series.tick();
        series.add(f(i));
    }
}

}  // namespace

TEST(SensorSeries, HundredReadingsGoIntoTheChartInOrder) {
    SensorChart chart;
    std::array<std::vector<double>, SensorSeries::kLines> expected;
    std::vector<double> rain_seconds;
    for (int i = 0; i < 100; ++i) {
        for (int t = 0; t < 20; ++t) chart.tick();
        const int wind = (i * 37) % 256;
        const std::array<int, 4> sun = {i, 255 - i, (i * 7) % 100, i % 3};
        // Every tenth reading reports rain and the next one does not, so each report is a mark of
        // its own: ten marks, at 1, 11 and so on up to 91 s.
        const int report = i % 10 == 0 ? 0x80 : 0;
        chart.add(record(wind, sun, report));
        expected[0].push_back(wind);
        for (std::size_t f = 0; f < 4; ++f) expected[f + 1].push_back(sun[f]);
        if (report != 0) rain_seconds.push_back(i + 1);
    }
    ASSERT_EQ(chart.series().readings().size(), 100u);
    EXPECT_EQ(chart.series().readings()[41].tick, 42u * 20);
    chart.redraw();
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        SCOPED_TRACE(l);
        const QList<QPointF> points = chart.lines[l]->points();
        EXPECT_EQ(ys(points), expected[l]);
        ASSERT_EQ(points.size(), 100);
        EXPECT_DOUBLE_EQ(points[0].x(), 1.0 / 60);  // minutes
        EXPECT_DOUBLE_EQ(points[99].x(), 100.0 / 60);
    }
    const QList<QPointF> rain = chart.marks[0]->points();
    ASSERT_EQ(rain.size(), static_cast<qsizetype>(rain_seconds.size()));
    for (qsizetype i = 0; i < rain.size(); ++i)
        EXPECT_DOUBLE_EQ(rain[i].x(), rain_seconds[static_cast<std::size_t>(i)] / 60);
    for (std::size_t m = 1; m < SensorSeries::kMarks; ++m)
        EXPECT_TRUE(chart.marks[m]->points().isEmpty());
}

TEST(SensorSeries, ReportBitsBecomeMarksOfTheirOwn) {
    struct Case {
        int report;
        std::array<bool, SensorSeries::kMarks> marked;  // rain, service N, O, S, W
    };
    // 0x48 is 0x40 + 0x08, service N and W. The low three bits are no reports, so 0x07 leaves no
    // mark while 0xF8 sets all five.
    const Case cases[] = {
        {0x00, {false, false, false, false, false}}, {0x80, {true, false, false, false, false}},
        {0x48, {false, true, false, false, true}},   {0x30, {false, false, true, true, false}},
        {0x07, {false, false, false, false, false}}, {0xF8, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        SensorSeries series;
        series.tick();
        series.add(record(1, {1, 2, 3, 4}, c.report));
        const auto drawn = series.draw(0, 100, 50);
        for (std::size_t m = 0; m < SensorSeries::kMarks; ++m)
            EXPECT_EQ(drawn.marks[m].size(), c.marked[m] ? 1 : 0) << m;
    }
}

// A test polling every tick would otherwise grow the series by 20 readings
// a second for as long as it runs.
TEST(SensorSeries, AFullSeriesKeepsItsNewestReadingsAndGrowsNoMore) {
    SensorSeries series;
    const int more = 1000;
    // Runs 1000 readings past the capacity. Those with i from 0 to 999 are pushed out, so the
    // oldest kept is i = 1000 at tick 1001, drawn at 50.05 s.
    fill(series, static_cast<int>(SensorSeries::kCapacity) + more, 1, [](int i) {
        SensorReading r;
        r.wind = static_cast<std::uint8_t>(i % 200);
        return r;
    });
    ASSERT_EQ(series.readings().size(), SensorSeries::kCapacity);
    EXPECT_EQ(series.readings().front().tick, std::uint32_t{more} + 1);
    EXPECT_EQ(series.readings().front().wind, more % 200);
    EXPECT_EQ(series.readings().back().tick, series.now());
    const auto drawn = series.draw(0, series.now(), 800);
    EXPECT_EQ(drawn.lines[0].front().x(), (more + 1) / 20.0) << "drawn from the oldest kept";
}

TEST(SensorSeries, DayAtOneSecondIsKeptWholeAndDrawnReduced) {
    SensorSeries series;
    constexpr int kDay = 24 * 3600;
    // A flat day with three single events to lose: a gust of 250 among winds of 10 to 16, one 0
    // among the 5s of the west sun, and one rain report. A reduction by averaging or by taking
    // every n-th reading could miss them.
    fill(series, kDay, 20, [](int i) {
        SensorReading r;
        r.wind = static_cast<std::uint8_t>(i == 50000 ? 250 : 10 + i % 7);  // one gust
        r.sun = {static_cast<std::uint8_t>(i % 100), 0, 0,
                 static_cast<std::uint8_t>(i == 7 ? 0 : 5)};
        r.report = i == 60000 ? 0x80 : 0;  // one rain report
        return r;
    });
    ASSERT_EQ(series.readings().size(), static_cast<std::size_t>(kDay));
    EXPECT_EQ(series.readings().back().tick, std::uint32_t{kDay} * 20);

    const auto drawn = series.draw(0, series.now(), 800);
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        SCOPED_TRACE(l);
        EXPECT_LE(drawn.lines[l].size(), 1600);
        EXPECT_GE(drawn.lines[l].size(), 800);  // every bucket holds readings
        EXPECT_TRUE(ascending_x(drawn.lines[l]));
    }
    // The peaks survive the reduction, the single rain report too.
    const auto wind = ys(drawn.lines[0]);
    EXPECT_EQ(*std::max_element(wind.begin(), wind.end()), 250);
    EXPECT_EQ(*std::min_element(wind.begin(), wind.end()), 10);
    const auto west = ys(drawn.lines[4]);
    EXPECT_EQ(*std::min_element(west.begin(), west.end()), 0);
    EXPECT_EQ(drawn.max_wind, 250);
    EXPECT_EQ(drawn.max_sun, 99);
    ASSERT_EQ(drawn.marks[0].size(), 1);
    // Reading 60000 comes at second 60001. A column is 108 s wide here, so the mark has to keep
    // its own time and not take that of its column.
    EXPECT_DOUBLE_EQ(drawn.marks[0][0].x(), 60001.0);
}

TEST(SensorSeries, DrawTakesOnlyTheSpanAskedFor) {
    SensorSeries series;
    fill(series, 10, 20, [](int i) {
        SensorReading r;
        r.wind = static_cast<std::uint8_t>(i);
        return r;
    });
    // Readings at ticks 20, 40, ..., 200; both ends belong to the span.
    EXPECT_EQ(ys(series.draw(40, 100, 100).lines[0]), (std::vector<double>{1, 2, 3, 4}));
    // Winds 0 to 9 stand at ticks 20 to 200, so 41 to 99 holds just ticks 60 and 80, winds 2 and
    // 3.
    EXPECT_EQ(ys(series.draw(41, 99, 100).lines[0]), (std::vector<double>{2, 3}));
    EXPECT_TRUE(series.draw(201, 400, 100).lines[0].isEmpty());
    EXPECT_TRUE(series.draw(100, 40, 100).lines[0].isEmpty());
    EXPECT_EQ(series.draw(100, 40, 100).max_wind, 0);
}

TEST(SensorSeries, ClearStartsAtTimeZero) {
    SensorSeries series;
    fill(series, 3, 5, [](int) { return SensorReading{}; });
    const auto revision = series.revision();
    series.clear();
    // The revision goes on rising over clear() instead of starting again, so whoever compares it
    // with an older value sees that the data changed.
    EXPECT_GT(series.revision(), revision);
    EXPECT_TRUE(series.readings().empty());
    EXPECT_EQ(series.now(), 0u);
    series.tick();
    series.add(record(7, {0, 0, 0, 0}, 0));
    ASSERT_EQ(series.readings().size(), 1u);
    EXPECT_EQ(series.readings()[0].tick, 1u);
    EXPECT_EQ(series.readings()[0].wind, 7);
}

TEST(SensorChartView, LastTenMinutesOrTheWholeRun) {
    SensorChart chart;
    // 20 minutes, one reading a second; wind = minute of the reading.
    for (int s = 1; s <= 1200; ++s) {
        for (int t = 0; t < 20; ++t) chart.tick();
        // (s - 1) / 60 gives 0 for seconds 1 to 60 and 19 for 1141 to 1200. The reading at exactly
        // 10:00 is s = 600, which has wind 9 and still belongs to the last ten minutes.
        chart.add(record((s - 1) / 60, {0, 0, 0, 0}, 0));
    }
    chart.redraw();
    EXPECT_DOUBLE_EQ(chart.time_axis->min(), 10.0);
    EXPECT_DOUBLE_EQ(chart.time_axis->max(), 20.0);
    EXPECT_EQ(chart.lines[0]->points().front().y(), 9);  // the reading at 10:00
    EXPECT_EQ(chart.time_axis->titleText(), QStringLiteral("Laufzeit [min]"));

    chart.ChartAll->setChecked(true);  // redraws
    EXPECT_DOUBLE_EQ(chart.time_axis->min(), 0.0);
    EXPECT_DOUBLE_EQ(chart.time_axis->max(), 20.0);
    EXPECT_EQ(chart.lines[0]->points().front().y(), 0);
    EXPECT_EQ(chart.lines[0]->points().back().y(), 19);

    chart.clear();
    EXPECT_TRUE(chart.lines[0]->points().isEmpty());
    EXPECT_DOUBLE_EQ(chart.time_axis->max(), 10.0);
}

TEST(SensorChartView, RedrawsAfterTheTickOnlyWhileShown) {
    SensorChart chart;
    chart.tick();
    chart.add(record(5, {0, 0, 0, 0}, 0));
    for (int t = 0; t < 40; ++t) chart.tick();
    // Gives a wrongly queued redraw its chance to run, so that the next check would catch it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart.lines[0]->points().isEmpty());  // hidden: nothing drawn

    chart.resize(600, 400);
    chart.show();  // shown: what came meanwhile is drawn at once
    // No events are handled between show() and this check, so the drawing must happen within
    // show() itself.
    EXPECT_EQ(chart.lines[0]->points().size(), 1);
    chart.add(record(6, {0, 0, 0, 0}, 0));
    int ticks = 0;
    // Ticks until the second reading appears. The limit of 1000 ends the loop if no redraw comes,
    // and the check between tick() and processEvents() shows that tick() only asks for the
    // drawing.
    while (chart.lines[0]->points().size() == 1 && ticks < 1000) {
        chart.tick();
        ++ticks;
        ASSERT_EQ(chart.lines[0]->points().size(), 1);  // never inside the tick
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(chart.lines[0]->points().size(), 2);
    // Not sooner than a second, nor later than a pixel column of ten minutes.
    EXPECT_GE(ticks, 20);
    EXPECT_LE(ticks, static_cast<int>(SensorChart::kRecentTicks / 200));
}

TEST(SensorChartView, WholeDayRedrawsOncePerPixelColumn) {
    SensorChart chart;
    chart.resize(900, 400);
    chart.ChartAll->setChecked(true);
    chart.show();
    for (int t = 0; t < 24 * 3600 * 20; ++t) chart.tick();
    chart.add(record(1, {1, 1, 1, 1}, 0));
    chart.redraw();
    int redraws = 0;
    QObject::connect(chart.lines[0], &QXYSeries::pointsReplaced, [&] { ++redraws; });
    // One new reading a second for ten minutes: a bucket spans more than
    // that, so at most a few redraws, not 600.
    for (int s = 0; s < 600; ++s) {
        for (int t = 0; t < 20; ++t) chart.tick();
        chart.add(record(2, {1, 1, 1, 1}, 0));
        // Handled every second, so that redraws asked for in different seconds are not merged into
        // one and counted too low. With a day over at most 900 columns a column is at least 96 s,
        // so 600 s cross about six of them.
        QCoreApplication::processEvents();
    }
    EXPECT_GE(redraws, 1);
    EXPECT_LE(redraws, 10);
}

TEST(SensorChartView, NotRecordingTakesNothing) {
    SensorChart chart;
    chart.set_recording(false);
    chart.tick();
    chart.add(record(5, {0, 0, 0, 0}, 0));
    // Both calls are dropped while recording is off. The clock stands still as well, so a pause
    // adds no empty time to the chart.
    EXPECT_EQ(chart.series().now(), 0u);
    EXPECT_TRUE(chart.series().readings().empty());
    chart.set_recording(true);
    chart.tick();
    chart.add(record(5, {0, 0, 0, 0}, 0));
    EXPECT_EQ(chart.series().readings().size(), 1u);
}

TEST(SensorChartView, WholeDayAxisInHours) {
    SensorChart chart;
    chart.ChartAll->setChecked(true);
    // 216000 ticks are three hours. At this length the axis and the points go over from minutes to
    // hours together; the run of 20 minutes above is still shown in minutes.
    for (int t = 0; t < 3 * 3600 * 20; ++t) chart.tick();
    chart.add(record(1, {1, 1, 1, 1}, 0));
    chart.redraw();
    EXPECT_EQ(chart.time_axis->titleText(), QStringLiteral("Laufzeit [h]"));
    EXPECT_DOUBLE_EQ(chart.time_axis->max(), 3.0);
    EXPECT_DOUBLE_EQ(chart.lines[0]->points().front().x(), 3.0);
}

TEST(SensorChartView, SavesPngAndReportsAFolderThatIsMissing) {
    QTemporaryDir dir;
    SensorChart chart;
    chart.resize(500, 300);
    chart.tick();
    chart.add(record(12, {40, 3, 0, 17}, 144));
    chart.redraw();
    const QString file = dir.filePath(QStringLiteral("chart.png"));
    ASSERT_TRUE(chart.save_png(file, QStringLiteral("Titel")));
    const QImage image(file);
    EXPECT_FALSE(image.isNull());
    // A missing folder makes the save return false; it is not created on the way.
    EXPECT_FALSE(chart.save_png(dir.filePath(QStringLiteral("missing/chart.png")), {}));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
}

// Only a regular file is replaced: a FIFO or a device by the name stays as it is.
TEST(SensorChartView, NothingButAFileIsReplacedByThePicture) {
    QTemporaryDir dir;
    SensorChart chart;
    chart.resize(500, 300);
    std::vector<QString> specials;
    // Either helper can fail, for example without the rights to make a device node, so only the
    // files that could be made are tried.
    if (make_fifo(dir.filePath(QStringLiteral("fifo.png"))))
        specials.push_back(dir.filePath(QStringLiteral("fifo.png")));
    if (make_device(dir.filePath(QStringLiteral("null.png"))))
        specials.push_back(dir.filePath(QStringLiteral("null.png")));
    if (specials.empty()) GTEST_SKIP() << "neither a FIFO nor a device node can be made here";
    for (const QString& special : specials) {
        SCOPED_TRACE(special.toStdString());
        // A save that writes a new file and renames it over the old name would swap the FIFO or
        // device for a picture, so it has to refuse first.
        EXPECT_FALSE(chart.save_png(special, QStringLiteral("Titel")));
        EXPECT_TRUE(QFileInfo::exists(special));
        EXPECT_FALSE(QFileInfo(special).isFile()) << "replaced by a file";
    }
}

TEST(SensorChartView, ControlsCarryTheirNames) {
    SensorChart chart;
    EXPECT_EQ(chart.objectName(), QStringLiteral("SensorChart"));
    EXPECT_EQ(chart.findChild<QCheckBox*>(QStringLiteral("ChartAll")), chart.ChartAll);
    EXPECT_EQ(chart.findChild<QPushButton*>(QStringLiteral("SaveChart")), chart.SaveChart);
    EXPECT_EQ(chart.ChartAll->accessibleName(), chart.ChartAll->text());
    EXPECT_FALSE(chart.ChartAll->isChecked());
    int asked = 0;
    QObject::connect(&chart, &SensorChart::save_requested, [&] { ++asked; });
    chart.SaveChart->click();
    EXPECT_EQ(asked, 1);
}

TEST(SensorSeries, AGapOfMoreThanThreeIntervalsBreaksEveryLine) {
    // Readings every 20 ticks; the gaps in ticks between them.
    struct Case {
        const char* name;
        // 0 stands for no known interval; then even a wait of 500 ticks does not break the line.
        std::uint32_t interval;
        // Ticks waited before each reading, the first included, which has none before it and
        // cannot break a line. In 20, 200, 20, 100, 20 the long waits precede readings 1 and 3,
        // which are the expected breaks.
        std::vector<int> gaps;
        std::vector<qsizetype> breaks;
    } cases[] = {
        {"no gap", 20, {20, 20, 20, 20}, {}},
        {"three intervals are bridged", 20, {20, 20, 60, 20}, {}},
        {"more than three break", 20, {20, 20, 61, 20}, {2}},
        {"two outages", 20, {20, 200, 20, 100, 20}, {1, 3}},
        {"no interval known: by hand", 0, {20, 500, 20}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorSeries series;
        series.set_interval(c.interval);
        for (int gap : c.gaps) {
            for (int t = 0; t < gap; ++t) series.tick();
            series.add(SensorReading{});
        }
        const auto drawn = series.draw(0, series.now(), 100);
        for (std::size_t l = 0; l < SensorSeries::kLines; ++l)
            EXPECT_EQ(std::vector<qsizetype>(drawn.breaks[l].begin(), drawn.breaks[l].end()),
                      c.breaks)
                << l;
    }
}

TEST(SensorSeries, AGapBreaksTheLinesAlsoWhenReadingsAreReduced) {
    SensorSeries series;
    // The limit for a gap is 3 ticks here. The draw squeezes 4400 ticks into 100 columns of 44, so
    // many readings share a column while the break has to keep its place.
    series.set_interval(1);
    // A reading every tick for 2000 ticks, an outage of 400 ticks, 2000 more.
    fill(series, 2000, 1, [](int i) {
        SensorReading r;
        r.wind = static_cast<std::uint8_t>(i % 50);
        return r;
    });
    for (int t = 0; t < 400; ++t) series.tick();
    fill(series, 2000, 1, [](int) { return SensorReading{}; });
    const auto drawn = series.draw(0, series.now(), 100);
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        SCOPED_TRACE(l);
        ASSERT_EQ(drawn.breaks[l].size(), 1);
        const qsizetype b = drawn.breaks[l][0];
        ASSERT_GT(b, 0);
        EXPECT_LE(drawn.lines[l][b - 1].x(), 2000.0 / 20) << "the last point before the outage";
        EXPECT_GE(drawn.lines[l][b].x(), 2401.0 / 20) << "the first after it";
    }
}

TEST(SensorChartView, AnOutageIsNotBridgedOnTheChart) {
    SensorChart chart;
    chart.set_interval(20);
    const auto reading = [&](int wind, int ticks_before) {
        for (int t = 0; t < ticks_before; ++t) chart.tick();
        chart.add(record(wind, {1, 2, 3, 4}, 0));
    };
    // The readings land on ticks 20, 40, 440, 460 and 860. With an interval of 20 a wait of more
    // than 60 ticks breaks the line, so the two of 400 cut it into pieces of 2, 2 and 1 points.
    reading(5, 20);
    reading(6, 20);
    reading(7, 400);  // 20 s without an answer
    reading(8, 20);
    reading(9, 400);
    chart.redraw();
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        SCOPED_TRACE(l);
        const QList<QList<QPointF>> pieces = chart.drawn_pieces(l);
        ASSERT_EQ(pieces.size(), 3);
        EXPECT_EQ(pieces[0].size(), 2);
        EXPECT_EQ(pieces[1].size(), 2);
        EXPECT_EQ(pieces[2].size(), 1);
    }
    EXPECT_EQ(ys(chart.drawn_pieces(0)[1]), (std::vector<double>{7, 8}));
    // Fewer pieces on the next redraw leave none of the old ones behind.
    chart.clear();
    chart.set_interval(20);
    reading(1, 20);
    reading(2, 20);
    chart.redraw();
    EXPECT_EQ(chart.drawn_pieces(0).size(), 1);
    EXPECT_EQ(chart.drawn_pieces(0)[0].size(), 2);
}

TEST(ChartAxes, StepsAreRound) {
    // The expected step is the smallest of 1, 2 or 5 times a power of ten that needs no more than
    // max_steps: 48 in at most 10 steps gives 5, since 2 would take 24. Exactly max_steps is still
    // allowed, as 7 in steps of 1 shows.
    struct Case {
        double span;
        int max_steps;
        double step;
    } steps[] = {{10, 8, 2},     {10, 10, 1}, {100, 8, 20},    {300, 8, 50},
                 {2.5, 10, 0.5}, {48, 10, 5}, {0.3, 10, 0.05}, {7, 7, 1}};
    for (const auto& c : steps)
        EXPECT_DOUBLE_EQ(nice_step(c.span, c.max_steps), c.step) << c.span << " " << c.max_steps;

    // The top is the first multiple of the step at or above the largest value, and at least 10, so
    // 11 gives 12 and 3 gives 10.
    struct Scale {
        int largest;
        double top;
        double step;
    } scales[] = {{0, 10, 2},   {3, 10, 2},    {10, 10, 2},   {11, 12, 2},
                  {45, 50, 10}, {90, 100, 20}, {255, 300, 50}};
    for (const auto& c : scales) {
        SCOPED_TRACE(c.largest);
        const AxisScale s = value_scale(c.largest);
        EXPECT_DOUBLE_EQ(s.top, c.top);
        EXPECT_DOUBLE_EQ(s.step, c.step);
    }
}

TEST(SensorChartView, AxesAreLabelledOnRoundSteps) {
    SensorChart chart;
    // 13 minutes and 24 s: the last ten minutes start at 3.4 min.
    for (int s = 1; s <= 804; ++s) {
        for (int t = 0; t < 20; ++t) chart.tick();
        // 804 s are 13.4 min. The 90 comes at second 500, well inside the window that starts at
        // 204 s, so it sets the wind axis.
        chart.add(record(s == 500 ? 90 : 20, {45, 0, 0, 0}, 0));
    }
    chart.redraw();
    EXPECT_DOUBLE_EQ(chart.time_axis->min(), 3.4);
    EXPECT_EQ(chart.time_axis->tickType(), QValueAxis::TicksDynamic);
    // Anchored at 0 and not at the left edge, so the labels fall on whole minutes instead of 3.4,
    // 4.4 and so on.
    EXPECT_DOUBLE_EQ(chart.time_axis->tickAnchor(), 0.0);
    EXPECT_DOUBLE_EQ(chart.time_axis->tickInterval(), 1.0);  // 4, 5 ... 13
    EXPECT_DOUBLE_EQ(chart.wind_axis->max(), 100.0);
    EXPECT_EQ(chart.wind_axis->categoriesLabels(),
              QStringList({"0", "20", "40", "60", "80", "100"}));
    EXPECT_DOUBLE_EQ(chart.sun_axis->max(), 50.0);
    EXPECT_EQ(chart.sun_axis->categoriesLabels(), QStringList({"0", "10", "20", "30", "40", "50"}));
    EXPECT_EQ(chart.shown_span(), QStringLiteral("Laufzeit 3,4 bis 13,4 min"));
}

// Each tick of the right axis lies on a grid line of the left one: the same
// number of steps, the same share of the height for the lanes below 0.
TEST(SensorChartView, BothValueAxesTickOnTheSameGridLines) {
    // Pairs with very different maxima. Scaled on its own by value_scale(), 255 takes six steps
    // and 3 takes five, so the axes cannot be scaled apart from each other and still share their
    // grid lines.
    const struct { int wind, sun; } cases[] = {{90, 45}, {8, 230}, {250, 3}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wind);
        SensorChart chart;
        chart.tick();
        chart.add(record(c.wind, {c.sun, 0, 0, 0}, 0));
        chart.redraw();
        // Height of a label as a share of the whole axis, measured from the bottom edge, which
        // lies below 0 to make room for the lanes. Shares can be compared although the two scales
        // differ.
        const auto where = [](const QCategoryAxis* axis, const QString& label) {
            return (axis->endValue(label) - axis->min()) / (axis->max() - axis->min());
        };
        const QStringList left = chart.wind_axis->categoriesLabels();
        const QStringList right = chart.sun_axis->categoriesLabels();
        ASSERT_EQ(left.size(), right.size());
        EXPECT_GE(left.size(), 3);
        for (qsizetype i = 0; i < left.size(); ++i)
            EXPECT_NEAR(where(chart.wind_axis, left[i]), where(chart.sun_axis, right[i]), 1e-9);
        EXPECT_EQ(left.first(), "0");
        EXPECT_NEAR(where(chart.wind_axis, "0"), SensorChart::kLaneShare, 1e-9);
        EXPECT_GE(chart.wind_axis->max(), c.wind);
        EXPECT_GE(chart.sun_axis->max(), c.sun);
    }
}

// A report that lasts is one mark where it begins, on its lane below 0, so
// no mark lies on a line.
TEST(SensorChartView, EachReportIsOneMarkOnItsOwnLane) {
    SensorChart chart;
    // One reading a second from second 1. Service N is set in seconds 2 to 4 and 6 to 7, which
    // gives marks at 2 and 6; rain in 7 and 8 gives one at 7; service W begins at 9. A bit that
    // starts while another is set, as in 0xC0, still gets its mark.
    const int reports[] = {0x00, 0x40, 0x40, 0x40, 0x00, 0x40, 0xC0, 0x80, 0x08};
    for (const int report : reports) {
        for (int t = 0; t < 20; ++t) chart.tick();
        chart.add(record(0, {0, 0, 0, 0}, report));
    }
    chart.redraw();
    const auto xs = [](const QList<QPointF>& points) {
        std::vector<double> out;
        for (const QPointF& p : points) out.push_back(p.x() * 60);  // seconds
        return out;
    };
    EXPECT_EQ(xs(chart.marks[0]->points()), (std::vector<double>{7}));     // rain
    EXPECT_EQ(xs(chart.marks[1]->points()), (std::vector<double>{2, 6}));  // service N
    EXPECT_EQ(xs(chart.marks[4]->points()), (std::vector<double>{9}));     // service W
    std::set<double> lanes;
    for (std::size_t m = 0; m < SensorSeries::kMarks; ++m) {
        for (const QPointF& p : chart.marks[m]->points()) lanes.insert(p.y());
        // On the mark axis the lanes take the bottom share: below 0 of the lines.
        const auto* axis = qobject_cast<QValueAxis*>(chart.marks[m]->attachedAxes().last());
        ASSERT_NE(axis, nullptr);
        for (const QPointF& p : chart.marks[m]->points())
            EXPECT_LT(p.y() / axis->max(), SensorChart::kLaneShare);
    }
    EXPECT_EQ(lanes.size(), 3u) << "rain, north and west each on a lane of their own";
}

TEST(SensorChartView, GapsAndOutagesAreShadedBands) {
    SensorChart chart;
    chart.set_interval(20);
    const auto second = [&] {
        for (int t = 0; t < 20; ++t) chart.tick();
    };
    for (int s = 0; s < 5; ++s) {
        second();
        chart.add(record(10, {1, 1, 1, 1}, 0));
    }
    for (int s = 0; s < 10; ++s) second();  // 10 s without an answer: a gap
    // The last reading was at 5 s and this one is at 15 s: 200 ticks against a limit of 60, hence
    // the band from 5 to 15.
    chart.add(record(10, {1, 1, 1, 1}, 0));
    second();
    chart.set_outage(true);  // the line lost at 16 s, back at 18 s
    for (int s = 0; s < 2; ++s) second();
    EXPECT_TRUE(chart.series().open_band()) << "it grows: the chart redraws without a reading";
    chart.set_outage(false);
    // From 15 s to 18 s is exactly three intervals, so the readings alone make no gap here; the
    // second band comes from the outage.
    chart.add(record(10, {1, 1, 1, 1}, 0));
    EXPECT_FALSE(chart.series().open_band());
    chart.redraw();
    const auto drawn = chart.series().draw(0, chart.series().now(), 200);
    ASSERT_EQ(drawn.bands.size(), 2);
    EXPECT_EQ(drawn.bands[0], (QPair<double, double>(5, 15)));
    EXPECT_EQ(drawn.bands[1], (QPair<double, double>(16, 18)));
    // In minutes on the chart: up at the start, down at the end of each.
    const QList<QPointF> edge = chart.bands->upperSeries()->points();
    ASSERT_EQ(edge.size(), 8);
    EXPECT_DOUBLE_EQ(edge[0].x() * 60, 5);
    EXPECT_DOUBLE_EQ(edge[1].y(), 1);
    EXPECT_DOUBLE_EQ(edge[3].x() * 60, 15);
    EXPECT_DOUBLE_EQ(edge[3].y(), 0);
    EXPECT_DOUBLE_EQ(edge[4].x() * 60, 16);
}

TEST(SensorChartView, ASavedChartIsOfferedUnderItsTestsNameAndTheDate) {
    // Folder and extension are taken off the test's path. The blank and the slashes of the
    // American date become hyphens, since a slash would split the file name into folders. Without
    // a test the name starts with Diagramm.
    EXPECT_EQ(chart_file_name(QStringLiteral("/tmp/x/dauer.csv"), QStringLiteral("15.12.2026")),
              QStringLiteral("dauer_15.12.2026.png"));
    EXPECT_EQ(chart_file_name(QStringLiteral("/tmp/x/lauf 3.csv"), QStringLiteral("12/15/26")),
              QStringLiteral("lauf-3_12-15-26.png"));
    EXPECT_EQ(chart_file_name({}, QStringLiteral("15.12.2026")),
              QStringLiteral("Diagramm_15.12.2026.png"));
}

TEST(SensorChartView, TheSavedPictureCarriesItsTitle) {
    EXPECT_EQ(chart_title(QStringLiteral("/tmp/x/dauer.csv"), QStringLiteral("15.12.2026 10:11:12"),
                          QStringLiteral("Laufzeit 0 bis 10 min")),
              QStringLiteral("Sensordaten aus dauer.csv, Start 15.12.2026 10:11:12, gezeigt: "
                             "Laufzeit 0 bis 10 min"));
    EXPECT_EQ(chart_title({}, {}, QStringLiteral("Laufzeit 0 bis 10 min")),
              QStringLiteral("Sensordaten ohne Dauertest, gezeigt: Laufzeit 0 bis 10 min"));

    QTemporaryDir dir;
    SensorChart chart;
    chart.resize(500, 300);
    chart.redraw();
    const QString file = dir.filePath(QStringLiteral("chart.png"));
    ASSERT_TRUE(chart.save_png(file, QStringLiteral("Sensordaten aus dauer.csv")));
    const QImage saved(file);
    EXPECT_EQ(saved.size(), SensorChart::kSavedSize) << "drawn at 1600x900, not as small as shown";
    // The band holds dark text on white.
    int dark = 0;
    // Searches the top 24 rows for the title. More than 20 pixels darker than gray 100 pass for
    // text, which does not tie the check to a certain font.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < saved.width(); ++x) dark += qGray(saved.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

// A picture that cannot be written whole leaves nothing behind: neither a
// cut-off new file nor a damaged old one.
TEST(SensorChartView, AFailedSaveLeavesTheOldFileAndNoPartOfTheNew) {
    QTemporaryDir dir;
    SensorChart chart;
    chart.resize(500, 300);
    chart.redraw();
    const QString file = dir.filePath(QStringLiteral("chart.png"));
    {
        // The inner block closes the file, so the old text is written out before the save is
        // tried.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old picture");
    }
    // A disk that fills up halfway through the picture.
    const auto fails_halfway = [](const QImage&, QIODevice& device) {
        device.write(QByteArray(1000, 'x'));
        return false;
    };
    EXPECT_FALSE(chart.save_png(file, {}, fails_halfway));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old picture"));
    // The listing also rules out a temporary file left next to the old picture.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.png"});

    const QString fresh = dir.filePath(QStringLiteral("new.png"));
    EXPECT_FALSE(chart.save_png(fresh, {}, fails_halfway));
    EXPECT_FALSE(QFile::exists(fresh)) << "no 0-byte or partial picture";
}
