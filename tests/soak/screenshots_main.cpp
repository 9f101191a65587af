// Screenshots of the pages "Sensorstatus" and "Dauertest Empfang" after a
// simulated hour of both endurance tests (sensor test every second), then of
// "Sensorstatus" after three minutes on a line that corrupts a fifth of the
// frames ("Leitung ..." in the connection column) and the chart it saves.
// Usage: zk3_screenshots <folder> [ticks]

#include "endurance.h"
#include "sim/controller_model.h"
#include "support/memory_wsc32.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zk3_screenshots <folder> [ticks]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir logs;
    EnduranceOptions options;
    options.ticks = argc > 2 ? std::stoll(argv[2]) : 72000;
    options.folder = logs.path();
    options.sensor_interval_s = 1;
    options.show_window = true;
    bool saved = true;
    // Each page given by its index, into its file.
    const auto shoot = [&](QWidget& window,
                           std::initializer_list<std::pair<int, const char*>> shots) {
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        for (const auto& [index, name] : shots) {
            pages->setCurrentIndex(index);
            QApplication::processEvents();
            const QString file = out.filePath(QString::fromLatin1(name));
            saved = window.grab().save(file, "PNG") && saved;
            std::printf("%s\n", qPrintable(file));
        }
    };
    options.at_end = [&](QWidget& window) {
        window.resize(window.width(), 1180);  // tall enough for the whole page, chart included
        shoot(window, {{0, "sensorstatus.png"}, {2, "dauertest_empfang.png"}});
    };
    const EnduranceResult r = run_endurance(options);

    EnduranceOptions corrupting = options;
    corrupting.ticks = 3 * 60 * 20;
    corrupting.corrupt_share = 0.2;
    corrupting.chart_png = out.filePath(QStringLiteral("chart.png"));
    corrupting.at_end = [&](QWidget& window) {
        const QString file = out.filePath(QStringLiteral("linkquality.png"));
        QApplication::processEvents();
        saved = window.grab().save(file, "PNG") && saved;
        std::printf("%s\n%s\n", qPrintable(file), qPrintable(corrupting.chart_png));
    };
    run_endurance(corrupting);

    // In the field: the line pulled for a minute at minute 20, the controller
    // silent from minute 38 on; the whole run's chart shades both, the
    // window tells the silence. Then both tests on page 2, RunningTests in
    // the status bar.
    EnduranceOptions field = options;
    constexpr std::int64_t minute = 60 * 20;
    field.ticks = 40 * minute;
    field.each_tick = [](std::int64_t t, ControllerModel& model, MemoryDevice& line) {
        if (t == 20 * minute) line.unplug();
        if (t == 21 * minute) line.replug();
        if (t == 38 * minute) model.faults.silent = true;
    };
    field.at_end = [&](QWidget& window) {
        window.findChild<QCheckBox*>(QStringLiteral("ChartAll"))->setChecked(true);
        shoot(window, {{0, "silent_1366x768.png"}, {1, "running_tests_1366x768.png"}});
    };
    field.chart_png = out.filePath(QStringLiteral("chart_outage.png"));
    run_endurance(field);
    std::printf("%s\n", qPrintable(field.chart_png));
    return saved && r.rows_match() && QFile::exists(corrupting.chart_png) ? EXIT_SUCCESS
                                                                          : EXIT_FAILURE;
}
