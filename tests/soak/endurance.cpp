#include "endurance.h"

#include "app/dialogs.h"
#include "app/form_main.h"
#include "diag/dauertest.h"
#include "diag/empfang_page.h"
#include "diag/sensor_page.h"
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
#include <stdexcept>

long resident_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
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

std::uint64_t count_rows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    std::uint64_t lines = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        lines += static_cast<std::uint64_t>(chunk.count('\n'));
    }
    return lines == 0 ? 0 : lines - 1;  // less the header
}

// Frames of each type still waiting in the port's queue (the line carries
// whole frames only here: no faults).
std::array<std::uint64_t, 256> queued_frames(const MemoryDevice& device) {
    std::array<std::uint64_t, 256> by_type{};
    std::size_t at = 0;
    while (at + 5 <= device.to_pc.size()) {
        ++by_type[device.to_pc[at + 1]];
        at += std::size_t{device.to_pc[at + 2]} + 5;
    }
    return by_type;
}

}  // namespace

EnduranceResult run_endurance(const EnduranceOptions& options,
                              const std::function<void(const EndurancePeriod&, int)>& progress) {
    using clock = std::chrono::steady_clock;
    EnduranceResult result;

    MemoryWsc32 sio;
    const auto device = sio.add_port();
    ControllerModel model(options.seed);
    attach_model(model, device);
    ScriptedDialogs dialogs;

    // The logs' date and time follow the model's time.
    const QDateTime epoch(QDate(2026, 12, 15), QTime(0, 0));
    const QLocale locale = QLocale::system();
    Clock sim_clock = [&] {
        const QDateTime now = epoch.addMSecs(model.now_ms());
        return Timestamp{locale.toString(now.date(), QLocale::ShortFormat),
                         now.time().toString(QStringLiteral("hh:mm:ss"))};
    };

    TFormMain form(sio, dialogs, sim_clock);
    form.use_monotonic_clock([&model] { return static_cast<std::int64_t>(model.now_ms()); });
    form.FormActivate();
    // Ticks are driven here; the window's own timer must not add any.
    peer(form).main_timer()->stop();
    if (options.show_window) {
        peer(form).pages()->setCurrentIndex(0);
        form.show();
    }
    auto step = [&] {
        form.tick();
        model.advance(50);
    };
    for (int i = 0; i < 10 && !peer(form).connection().done(); ++i) step();
    if (peer(form).connection_label()->text() != QStringLiteral("  Connected"))
        throw std::runtime_error("the window did not connect to the model");

    const QString empfang_csv = QDir(options.folder).filePath(QStringLiteral("empfang.csv"));
    const QString sensor_csv = QDir(options.folder).filePath(QStringLiteral("sensor.csv"));
    dialogs.answers.push_back(empfang_csv);
    peer(form).empfang_page()->reception_test_button->click();
    step();  // the configuration comes back
    const SimCounters before = model.counters();
    peer(form).sensor_page()->Edit_AInt->setText(QString::number(options.sensor_interval_s));
    peer(form).sensor_page()->chart->set_recording(options.chart);
    dialogs.answers.push_back(sensor_csv);
    peer(form).sensor_page()->bt_ZK3_DT->click();
    if (!peer(form).sensor_test()->running() || !peer(form).empfang_test()->running())
        throw std::runtime_error("the tests did not start");
    model.set_xcode_interval_ms(options.xcode_interval_ms);
    model.faults.corrupt_share = options.corrupt_share;
    QCoreApplication::processEvents();
    result.rss_start_kib = resident_kib();

    std::size_t next_rss = 0;
    EndurancePeriod period;
    clock::duration tick_time{};
    double tick_cpu_us = 0;
    const auto period_start = [&] { return clock::now(); };
    auto loop_start = period_start();
    for (std::int64_t t = 1; t <= options.ticks; ++t) {
        if (options.each_tick) options.each_tick(t, model, *device);
        const auto a = clock::now();
        const double c = thread_cpu_us();
        form.tick();
        tick_cpu_us += thread_cpu_us() - c;
        tick_time += clock::now() - a;
        model.advance(50);
        QCoreApplication::processEvents();  // as the window's event loop would between ticks
        // The in-memory port keeps every byte written for tests to inspect;
        // the model has read them, and a real port keeps nothing.
        device->from_pc.clear();
        ++period.ticks;

        if (next_rss < options.rss_at.size() && t == options.rss_at[next_rss]) {
            result.rss_kib.emplace_back(t, resident_kib());
            ++next_rss;
        }
        if (t % options.ticks_per_period == 0 || t == options.ticks) {
            const auto n = static_cast<double>(period.ticks);
            period.mean_tick_us = std::chrono::duration<double, std::micro>(tick_time).count() / n;
            period.mean_loop_us =
                std::chrono::duration<double, std::micro>(clock::now() - loop_start).count() / n;
            period.mean_tick_cpu_us = tick_cpu_us / n;
            period.rss_kib = resident_kib();
            period.log_lines_senden = peer(form).MemoSenden()->model().rowCount();
            period.log_lines_empfang = peer(form).MemoEmpfang()->model().rowCount();
            result.periods.push_back(period);
            if (progress) progress(period, static_cast<int>(result.periods.size()));
            period = {};
            tick_time = {};
            tick_cpu_us = 0;
            loop_start = period_start();
        }
    }
    result.rss_kib.emplace_back(options.ticks, resident_kib());
    result.chart_readings = peer(form).sensor_page()->chart->series().readings().size();
    if (!options.chart_png.isEmpty()) {
        dialogs.answers.push_back(options.chart_png);
        peer(form).sensor_page()->chart->SaveChart->click();
    }
    if (options.at_end) options.at_end(form);

    const SimCounters& after = model.counters();
    const auto queued = queued_frames(*device);
    result.sensor_requests = after.requests - before.requests;
    result.sensor_answers = after.intact_by_type[19] - before.intact_by_type[19] - queued[19];
    result.xcodes = after.intact_by_type[12] - before.intact_by_type[12] - queued[12];
    result.pending_bytes = device->to_pc.size();
    result.sensor_rows = count_rows(sensor_csv);
    result.xcode_rows = count_rows(empfang_csv);
    result.boxes = dialogs.shown.size() - dialogs.asked.size();
    detach_model(model, device);
    return result;
}
