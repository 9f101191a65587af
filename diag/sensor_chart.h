#pragma once
// The chart of the page "Sensorstatus": wind and the four facades' sun over
// the run, rain and service reports as marks along the time axis. It keeps
// every reading; it redraws only while it is shown, after the tick has
// returned, and no more often than a pixel column's worth of time.

#include "diag/sensor_series.h"

#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>

class SensorChart : public QWidget {
    Q_OBJECT
  public:
    static constexpr std::uint32_t kRecentTicks = 10 * 60 * kTicksPerSecond;

    explicit SensorChart(QWidget* parent = nullptr);

    const SensorSeries& series() const { return series_; }
    // Once per main tick, before the receiver runs. Only takes the time; a
    // redraw that is due is queued to the event loop.
    void tick();
    // Time that passed while the main timer rested, in ticks.
    void skip_ticks(std::uint32_t ticks) {
        if (recording_) series_.skip(ticks);
    }
    void add(const T_tele_get_sensorstatus& record);
    // A new run: no points, the time back at 0.
    void clear();
    // Draws now, shown or not.
    void redraw();

    // The chart as a PNG image; false when the file cannot be written.
    bool save_png(const QString& path) const;

    // Off, the chart takes no time and no readings: what a run without it
    // costs, for measuring what the chart adds.
    void set_recording(bool on) { recording_ = on; }

    QChartView* view;
    QCheckBox* ChartAll;
    QPushButton* SaveChart;
    // Wind, sun N, O, S, W.
    std::array<QLineSeries*, SensorSeries::kLines> lines;
    // Rain, service N, O, S, W.
    std::array<QScatterSeries*, SensorSeries::kMarks> marks;
    QValueAxis* time_axis;
    QValueAxis* wind_axis;
    QValueAxis* sun_axis;

  signals:
    // SaveChart was clicked; the window asks for the file.
    void save_requested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    SensorSeries series_;
    bool recording_ = true;
    std::uint64_t drawn_revision_ = ~std::uint64_t{0};
    std::uint32_t drawn_at_ = 0;
    std::uint32_t redraw_every_ = kTicksPerSecond;
    bool redraw_queued_ = false;
};
