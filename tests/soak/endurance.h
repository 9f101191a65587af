#pragma once
// The window with both endurance tests running against the controller
// model, in driven ticks: the continuous sensor test polling on every tick
// and the reception test logging the model's X-codes. Needs a QApplication.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ControllerModel;
class MemoryDevice;

struct EnduranceOptions {
    std::int64_t ticks = 1728000;  // 24 hours of 50 ms ticks
    int xcode_interval_ms = 1000;
    std::uint64_t seed = 3;
    QString folder;                         // where both CSV files go; must exist
    std::int64_t ticks_per_period = 72000;  // one simulated hour
    // Ticks after which the resident set is read (besides start and end).
    std::vector<std::int64_t> rss_at = {72000, 432000};
    int sensor_interval_s = 0;
    // Shown (offscreen) on the page "Sensorstatus", so the chart is drawn.
    bool show_window = false;
    bool chart = true;  // off: the chart takes no readings and draws nothing
    // Share of the model's frames corrupted once the window is connected.
    double corrupt_share = 0;
    // When set, "Diagramm speichern" writes the chart here after the last tick.
    QString chart_png;
    // Called with the window after the last tick, e.g. for screenshots.
    std::function<void(QWidget& window)> at_end;
    // Called before each tick of the run, e.g. to silence the model or pull its line.
    std::function<void(std::int64_t tick, ControllerModel& model, MemoryDevice& line)> each_tick;
};

struct EndurancePeriod {
    std::int64_t ticks = 0;       // ticks in this period
    double mean_tick_us = 0;      // TFormMain::tick alone, wall clock
    double mean_tick_cpu_us = 0;  // the same in CPU time of the thread
    double mean_loop_us = 0;      // with the model and the event loop
    long rss_kib = 0;             // at the end of the period
    int log_lines_senden = 0;     // lines in the panes at the end
    int log_lines_empfang = 0;
};

struct EnduranceResult {
    long rss_start_kib = 0;                              // window up, tests started
    std::vector<std::pair<std::int64_t, long>> rss_kib;  // (tick, VmRSS) at rss_at and the end
    std::vector<EndurancePeriod> periods;

    std::uint64_t sensor_requests = 0;  // requests the model took
    std::uint64_t sensor_answers = 0;   // answers that reached the program
    std::uint64_t sensor_rows = 0;      // rows in the sensor test's file
    std::uint64_t xcodes = 0;           // X-codes that reached the program
    std::uint64_t xcode_rows = 0;
    std::size_t boxes = 0;             // message and error boxes shown
    std::size_t pending_bytes = 0;     // bytes still on the line at the end
    std::uint64_t chart_readings = 0;  // readings the chart holds at the end

    bool rows_match() const {
        return sensor_rows == sensor_answers && xcode_rows == xcodes && sensor_answers > 0 &&
               xcodes > 0;
    }
};

// VmRSS of this process in KiB, 0 when it cannot be read.
long resident_kib();

// progress is called after each period.
EnduranceResult run_endurance(
    const EnduranceOptions& options,
    const std::function<void(const EndurancePeriod&, int)>& progress = {});
