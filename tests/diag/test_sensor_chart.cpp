#include "diag/sensor_chart.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace {

T_tele_get_sensorstatus record(int wind, std::array<int, 4> sun, int report) {
    T_tele_get_sensorstatus r;
    r.Data = {QStringLiteral("3"),     QString::number(wind),   QString::number(sun[0]),
              QString::number(sun[1]), QString::number(sun[2]), QString::number(sun[3]),
              QString::number(report)};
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
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart.lines[0]->points().isEmpty());  // hidden: nothing drawn

    chart.resize(600, 400);
    chart.show();  // shown: what came meanwhile is drawn at once
    EXPECT_EQ(chart.lines[0]->points().size(), 1);
    chart.add(record(6, {0, 0, 0, 0}, 0));
    int ticks = 0;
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
    ASSERT_TRUE(chart.save_png(file));
    const QImage image(file);
    EXPECT_FALSE(image.isNull());
    EXPECT_FALSE(chart.save_png(dir.filePath(QStringLiteral("missing/chart.png"))));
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
