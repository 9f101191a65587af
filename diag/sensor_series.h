#pragma once
// The answered sensor readings of a run with their times, the newest two
// days' worth at one a second, and the few points per pixel column that the
// chart draws.

#include "link/telegramme.h"

#include <QList>
#include <QPointF>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

struct SensorReading {
    std::uint32_t tick = 0;             // 50 ms ticks since the series was cleared
    std::uint8_t wind = 0;              // km/h
    std::array<std::uint8_t, 4> sun{};  // klx, facades N, O, S, W
    std::uint8_t report = 0;            // report bits as received
};

class SensorSeries {
  public:
    // Wind, then the sun of N, O, S, W.
    static constexpr std::size_t kLines = 5;
    // Rain, then the service reports N, O, S, W.
    static constexpr std::size_t kMarks = 5;
    // Two days at one reading a second (about 2 MB); a faster test keeps
    // its newest readings, so the memory stops growing once it is full.
    static constexpr std::size_t kCapacity = std::size_t{2} * 86'400;

    explicit SensorSeries(std::size_t capacity = kCapacity) : capacity_(capacity) {}

    // Once per main tick: the time of the readings that follow.
    void tick() { ++now_; }
    // Ticks that passed without a tick() call.
    void skip(std::uint32_t ticks) { now_ += ticks; }
    std::uint32_t now() const { return now_; }

    // The texts of a sensor status as the decoder made them.
    void add(const T_tele_get_sensorstatus& record);
    void add(const SensorReading& reading);
    // Empty, and the time back at 0.
    void clear();
    // The ticks between two readings of the run (0: none expected). A gap
    // longer than kGapIntervals of them breaks the lines.
    static constexpr std::uint32_t kGapIntervals = 3;
    void set_interval(std::uint32_t ticks) {
        interval_ = ticks;
        ++revision_;
    }

    // The line interrupted or the controller silent from now on, or not.
    void set_outage(bool out);
    // An outage or a gap after the last reading grows with the time.
    bool open_band() const;

    const std::deque<SensorReading>& readings() const { return readings_; }
    // Bumped on every change, so a view redraws only when there is news.
    std::uint64_t revision() const { return revision_; }

    // Points between two times (ticks, both included) reduced to at most
    // two points per line and one mark per report and bucket: the least and
    // the greatest value of a bucket keep the line's peaks. Fewer readings
    // than that are all kept as they are. x is in seconds since the clear.
    struct Drawn {
        std::array<QList<QPointF>, kLines> lines;
        // Per line, the indices of its points at which a new piece starts:
        // the first reading after a gap.
        std::array<QList<qsizetype>, kLines> breaks;
        // One mark per report: where it begins (or where the time shown
        // begins, or the first reading after a gap). y is 0; the chart sets
        // the lane.
        std::array<QList<QPointF>, kMarks> marks;
        // Gaps between readings and outages, seconds from and to, in order.
        QList<QPair<double, double>> bands;
        int max_wind = 0;
        int max_sun = 0;
    };
    Drawn draw(std::uint32_t from_tick, std::uint32_t to_tick, int buckets) const;

  private:
    std::size_t capacity_;
    std::deque<SensorReading> readings_;
    std::uint32_t now_ = 0;
    std::uint32_t interval_ = 0;
    std::uint64_t revision_ = 0;
    struct Span {
        std::uint32_t from;
        std::optional<std::uint32_t> to;  // none while it lasts
    };
    std::deque<Span> outages_;
};

// A round step for an axis over `span` with at most `max_steps` steps:
// 1, 2 or 5 times a power of ten.
double nice_step(double span, int max_steps);
// The top of a value axis from 0: the first whole step at or above the
// largest value, at least 10.
struct AxisScale {
    double top;
    double step;
};
AxisScale value_scale(int largest);

// The name a saved chart is offered under: the test's file's and the date,
// "dauer_15.12.2026.png" ("Diagramm_…" without a test); characters that a
// file name cannot hold become "-".
QString chart_file_name(const QString& csv_file, const QString& date);
// The title of a saved chart: the test's file, the run's start, the time shown.
QString chart_title(const QString& csv_file, const QString& started, const QString& span);
