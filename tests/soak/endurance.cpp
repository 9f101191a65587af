/*
 * Runs the main window against a controller model on an in-memory port and measures time per tick,
 * memory and lost rows. The window's clock is the model's millisecond count, moved on 50 ms after
 * each tick, so a simulated day takes only as long as its work does. Each period and memory
 * reading goes into one EnduranceResult that is handed from step to step. The order of the steps
 * matters: the model's counters are copied before the first sensor request, and the frames still
 * on the line are counted before the model is detached. File names come from scripted dialog
 * answers, each queued just before the click that asks for it.
 */
#include "endurance.h"

#include "app/dialogs.h"
#include "app/form_main.h"
#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "link/wsc32.h"
#include "sim/controller_model.h"
#include "support/form_peer.h"
#include "support/model_line.h"
#include "support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

long resident_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // Files under /proc report a size of 0, so atEnd() could not steer a loop here; readAll()
    // reads until nothing more comes. Of "VmRSS:   51234 kB", mid(6) and trimmed() leave "51234
    // kB", and the part before the blank is the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

namespace {

// CPU time of this thread: less disturbed by other work on the machine
// than the wall clock.
double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Counts line feeds in pieces of 1 MiB, so a long file is never held in memory whole. A last line
// without a line feed is not counted.
std::uint64_t count_rows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    std::uint64_t lines = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        lines += static_cast<std::uint64_t>(chunk.count('\n'));
    }
    // An empty file has no header to take off; 0 - 1 would wrap to the largest unsigned value.
    return lines == 0 ? 0 : lines - 1;  // less the header
}

// Frames of each type still waiting in the port's queue (the line carries
// whole frames only here: no faults).
std::array<std::uint64_t, 256> queued_frames(const MemoryDevice& device) {
    std::array<std::uint64_t, 256> by_type{};
    std::size_t at = 0;
    // A frame is start byte, type, length n, n payload bytes and two CRC bytes, n + 5 in all: with
    // n = 3 the next one starts 8 bytes on. The test keeps the type and length bytes inside the
    // queue.
    while (at + 5 <= device.to_pc.size()) {
        ++by_type[device.to_pc[at + 1]];
        at += std::size_t{device.to_pc[at + 2]} + 5;
    }
    return by_type;
}

using steady = std::chrono::steady_clock;

// The in-memory port with the model on its far end.
struct ModelLine {
    explicit ModelLine(std::uint64_t seed) : model(seed) { attach_model(model, device); }
    ModelLine(const ModelLine&) = delete;
    ModelLine& operator=(const ModelLine&) = delete;

    // The order of these members matters: device is made by sio, so sio must come first. The
    // constructor's body runs when all of them exist.
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> device = sio.add_port();
    ControllerModel model;
    ScriptedDialogs dialogs;
};

// The logs' date and time follow the model's time.
Clock model_clock(const ControllerModel& model) {
    const QDateTime epoch(QDate(2026, 12, 15), QTime(0, 0));
    const QLocale locale = QLocale::system();
    // Holds the model by reference, so the model must outlive the clock. With now_ms() at 3600000
    // the time reads 01:00:00.
    return [&model, epoch, locale] {
        const QDateTime now = epoch.addMSecs(model.now_ms());
        return Timestamp{locale.toString(now.date(), QLocale::ShortFormat),
                         now.time().toString(QStringLiteral("hh:mm:ss"))};
    };
}

void step(TFormMain& form, ControllerModel& model) {
    form.tick();
    model.advance(50);
}

void open_window(TFormMain& form, ControllerModel& model, bool show) {
    form.use_monotonic_clock([&model] { return static_cast<std::int64_t>(model.now_ms()); });
    form.FormActivate();
    // Ticks are driven here; the window's own timer must not add any.
    peer(form).main_timer()->stop();
    if (show) {
        peer(form).pages()->setCurrentIndex(0);
        form.show();
    }
    // Allows at most 10 steps, 500 ms of model time. The loop also ends when the attempts run out,
    // so the label decides whether the window is connected.
    for (int i = 0; i < 10 && !peer(form).connection().done(); ++i) step(form, model);
    if (peer(form).connection_label()->text() != QStringLiteral("  Connected"))
        throw std::runtime_error("the window did not connect to the model");
}

// The same two paths answer the file dialogs in start_tests and are read back by count_results.
struct CsvFiles {
    explicit CsvFiles(const QString& folder)
        : empfang(QDir(folder).filePath(QStringLiteral("empfang.csv"))),
          sensor(QDir(folder).filePath(QStringLiteral("sensor.csv"))) {}
    QString empfang;
    QString sensor;
};

// Starts the reception test and the sensor test; returns the model's counts
// from before the sensor test's first request.
SimCounters start_tests(TFormMain& form, ModelLine& line, const EnduranceOptions& options,
                        const CsvFiles& csv) {
    line.dialogs.answers.push_back(csv.empfang);
    peer(form).reception_page()->reception_test_button->click();
    step(form, line.model);  // the configuration comes back
    // A copy, because the model goes on counting; count_results subtracts it from the final
    // counts. Taken after the configuration has been fetched, so that request does not pass for
    // one of the sensor test's.
    const SimCounters before = line.model.counters();
    peer(form).sensor_page()->Edit_AInt->setText(QString::number(options.sensor_interval_s));
    peer(form).sensor_page()->chart->set_recording(options.chart);
    line.dialogs.answers.push_back(csv.sensor);
    peer(form).sensor_page()->bt_ZK3_DT->click();
    // Without this check a test that failed to start would show only as missing rows after the
    // whole run.
    if (!peer(form).sensor_test()->running() || !peer(form).empfang_test()->running())
        throw std::runtime_error("the tests did not start");
    line.model.set_xcode_interval_ms(options.xcode_interval_ms);
    // Set last, so that no frame is corrupted while the window connects and the tests start.
    line.model.faults.corrupt_share = options.corrupt_share;
    QCoreApplication::processEvents();
    return before;
}

// Times the ticks of one period.
class PeriodMeter {
  public:
    void tick(TFormMain& form) {
        // The wall clock readings enclose the CPU readings, so the wall figure includes the small
        // cost of taking the CPU time.
        const auto a = steady::now();
        const double c = thread_cpu_us();
        form.tick();
        tick_cpu_us_ += thread_cpu_us() - c;
        tick_time_ += steady::now() - a;
        ++period_.ticks;
    }

    // Needs at least one tick, as n is the divisor. The loop mean runs from loop_start_ and so
    // takes in all that happens between ticks: the model, the events and each_tick.
    EndurancePeriod figures(TFormMain& form) const {
        EndurancePeriod period = period_;
        const auto n = static_cast<double>(period.ticks);
        period.mean_tick_us = std::chrono::duration<double, std::micro>(tick_time_).count() / n;
        period.mean_loop_us =
            std::chrono::duration<double, std::micro>(steady::now() - loop_start_).count() / n;
        period.mean_tick_cpu_us = tick_cpu_us_ / n;
        period.rss_kib = resident_kib();
        period.log_lines_senden = peer(form).MemoSenden()->model().rowCount();
        period.log_lines_empfang = peer(form).MemoEmpfang()->model().rowCount();
        return period;
    }

    // Assigning a fresh meter clears the sums and sets loop_start_ to now. Called after
    // progress(), it keeps the time spent reporting out of the next period's loop mean.
    void restart() { *this = {}; }

  private:
    EndurancePeriod period_;
    steady::duration tick_time_{};
    double tick_cpu_us_ = 0;
    steady::time_point loop_start_ = steady::now();
};

void run_ticks(TFormMain& form, ModelLine& line, const EnduranceOptions& options,
               const std::function<void(const EndurancePeriod&, int)>& progress,
               EnduranceResult& result) {
    std::size_t next_rss = 0;
    PeriodMeter meter;
    for (std::int64_t t = 1; t <= options.ticks; ++t) {
        if (options.each_tick) options.each_tick(t, line.model, *line.device);
        meter.tick(form);
        line.model.advance(50);
        QCoreApplication::processEvents();  // as the window's event loop would between ticks
        // The in-memory port keeps every byte written for tests to inspect;
        // the model has read them, and a real port keeps nothing.
        line.device->from_pc.clear();

        // rss_at must rise strictly from 1 or more: next_rss moves on only when its tick is met,
        // so a value already passed holds up all those after it.
        if (next_rss < options.rss_at.size() && t == options.rss_at[next_rss]) {
            result.rss_kib.emplace_back(t, resident_kib());
            ++next_rss;
        }
        // The second condition closes a shorter last period: 100000 ticks at 72000 per period give
        // one of 72000 and one of 28000. When both hold at once, one period is recorded.
        if (t % options.ticks_per_period == 0 || t == options.ticks) {
            result.periods.push_back(meter.figures(form));
            if (progress) progress(result.periods.back(), static_cast<int>(result.periods.size()));
            meter.restart();
        }
    }
}

void finish(TFormMain& form, ModelLine& line, const EnduranceOptions& options,
            EnduranceResult& result) {
    // Added on every run, so rss_kib has a last entry even if rss_at is empty. Read before the
    // chart is saved, which may take memory of its own.
    result.rss_kib.emplace_back(options.ticks, resident_kib());
    result.chart_readings = peer(form).sensor_page()->chart->series().readings().size();
    if (!options.chart_png.isEmpty()) {
        line.dialogs.answers.push_back(options.chart_png);
        peer(form).sensor_page()->chart->SaveChart->click();
    }
    if (options.at_end) options.at_end(form);
}

void count_results(const ModelLine& line, const SimCounters& before, const CsvFiles& csv,
                   EnduranceResult& result) {
    const SimCounters& after = line.model.counters();
    // Frames still in the queue were sent but never read, so they can have no row: 1000 intact
    // answers with 1 queued make 999 that reached the program.
    const auto queued = queued_frames(*line.device);
    result.sensor_requests = after.requests - before.requests;
    result.sensor_answers = after.intact_by_type[19] - before.intact_by_type[19] - queued[19];
    result.xcodes = after.intact_by_type[12] - before.intact_by_type[12] - queued[12];
    result.pending_bytes = line.device->to_pc.size();
    result.sensor_rows = count_rows(csv.sensor);
    result.xcode_rows = count_rows(csv.empfang);
    result.boxes = line.dialogs.shown.size() - line.dialogs.asked.size();
}

}  // namespace

EnduranceResult run_endurance(const EnduranceOptions& options,
                              const std::function<void(const EndurancePeriod&, int)>& progress) {
    EnduranceResult result;
    // Declared before the form, which uses its port, dialogs and model, so that it is destroyed
    // after the form.
    ModelLine line(options.seed);
    TFormMain form(line.sio, line.dialogs, model_clock(line.model));
    open_window(form, line.model, options.show_window);
    const CsvFiles csv(options.folder);
    const SimCounters before = start_tests(form, line, options, csv);
    result.rss_start_kib = resident_kib();
    run_ticks(form, line, options, progress, result);
    finish(form, line, options, result);
    count_results(line, before, csv, result);
    detach_model(line.model, line.device);
    return result;
}
