#pragma once
// The chart of the page "Sensorstatus": wind and the four facades' sun over
// the run, rain and service reports as marks along the time axis. It keeps
// every reading; it redraws only while it is shown, after the tick has
// returned, and no more often than a pixel column's worth of time.

#include "diag/sensor_series.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChartView>
#include <QCheckBox>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

class SensorChart : public QWidget {
    Q_OBJECT
  public:
    static constexpr std::uint32_t kRecentTicks = 10 * 60 * kTicksPerSecond;

    explicit SensorChart(QWidget* parent = nullptr);

    const SensorSeries& series() const { return series_; }
    // A past run instead of the running test's readings, until show_live();
    // the running test's readings go on being taken meanwhile.
    void show_opened(SensorSeries run, const QString& file, const QString& started);
    void show_live();
    bool showing_opened() const { return opened_ != nullptr; }
    const QString& opened_file() const { return opened_file_; }
    const QString& opened_started() const { return opened_started_; }
    // What the chart draws: the opened run or the live readings.
    const SensorSeries& shown() const { return opened_ ? *opened_ : series_; }
    // Once per main tick, before the receiver runs. Only takes the time; a
    // redraw that is due is queued to the event loop.
    void tick();
    // Time that passed while the main timer rested, in ticks.
    void skip_ticks(std::uint32_t ticks) {
        if (recording_) series_.skip(ticks);
    }
    void add(const T_tele_get_sensorstatus& record);
    // The line interrupted or the controller silent: a shaded band.
    void set_outage(bool out) {
        if (recording_) series_.set_outage(out);
    }
    // A new run: no points, the time back at 0.
    void clear();
    // Draws now, shown or not.
    void redraw();

    // The ticks between the run's readings: a longer gap breaks the lines.
    void set_interval(std::uint32_t ticks) { series_.set_interval(ticks); }
    // The time the chart shows, as the title of a saved picture says it.
    QString shown_span() const;
    // The chart under its title as a PNG image, written whole or not at all:
    // false when the file cannot be written, and an existing one stays.
    using ImageWriter = std::function<bool(const QImage&, QIODevice&)>;
    bool save_png(const QString& path, const QString& title,
                  const ImageWriter& write = write_png) const;
    static bool write_png(const QImage& image, QIODevice& device);
    // At least kSavedSize, or the size shown where that is larger.
    static constexpr QSize kSavedSize{1600, 900};
    QImage titled_image(const QString& title) const;
    // Each line's pieces with points, as drawn: a gap breaks a line.
    QList<QList<QPointF>> drawn_pieces(std::size_t line) const;

    // Off, the chart takes no time and no readings: what a run without it
    // costs, for measuring what the chart adds.
    void set_recording(bool on) { recording_ = on; }

    QChartView* view;
    QCheckBox* ChartAll;
    QPushButton* SaveChart;
    QPushButton* open_run;  // "OpenRun"
    // Wind, sun N, O, S, W.
    std::array<QLineSeries*, SensorSeries::kLines> lines;
    // Rain, service N, O, S, W: each on a lane of its own below the lines.
    std::array<QScatterSeries*, SensorSeries::kMarks> marks;
    // Gaps and outages, shaded over the whole height.
    QAreaSeries* bands;
    QValueAxis* time_axis;
    // Labels only from 0 up, on the same grid lines for both; below 0 the lanes.
    QCategoryAxis* wind_axis;
    QCategoryAxis* sun_axis;
    // The share of the plot's height that the lanes take.
    static constexpr double kLaneShare = 0.25;

  signals:
    // SaveChart was clicked; the window asks for the file.
    void save_requested();
    // "Lauf öffnen…" was clicked.
    void open_requested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void show_line(std::size_t line, const QList<QPointF>& points, const QList<qsizetype>& breaks);

    void show_bands(const QList<QPair<double, double>>& bands, double seconds_per_unit);

    SensorSeries series_;
    std::unique_ptr<SensorSeries> opened_;
    QString opened_file_;
    QString opened_started_;
    bool live_all_ = false;  // "Ganzer Lauf" of the live readings
    const SensorSeries* drawn_series_ = nullptr;
    QLineSeries* band_edge_;
    // The pieces of each line after the first (lines[l]), kept for reuse.
    std::array<std::vector<QLineSeries*>, SensorSeries::kLines> more_pieces_;
    std::uint32_t shown_from_ = 0;
    std::uint32_t shown_to_ = 0;
    bool shown_in_hours_ = false;
    bool recording_ = true;
    std::uint64_t drawn_revision_ = ~std::uint64_t{0};
    std::uint32_t drawn_at_ = 0;
    std::uint32_t redraw_every_ = kTicksPerSecond;
    bool redraw_queued_ = false;
};
