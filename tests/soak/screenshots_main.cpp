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

namespace {

// Pictures of the window into one folder; saved stays true while every
// picture could be written.
struct Camera {
    QDir out;
    bool saved = true;

    QString path(const char* name) const { return out.filePath(QString::fromLatin1(name)); }

    QString grab(QWidget& window, const char* name) {
        const QString file = path(name);
        saved = window.grab().save(file, "PNG") && saved;
        return file;
    }

    // Each page given by its index, into its file.
    void shoot(QWidget& window, std::initializer_list<std::pair<int, const char*>> shots) {
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        for (const auto& [index, name] : shots) {
            pages->setCurrentIndex(index);
            QApplication::processEvents();
            std::printf("%s\n", qPrintable(grab(window, name)));
        }
    }
};

// The simulated hour: true when both files hold every row that arrived.
bool shoot_hour(Camera& camera, EnduranceOptions options) {
    options.at_end = [&](QWidget& window) {
        window.resize(window.width(), 1180);  // tall enough for the whole page, chart included
        camera.shoot(window, {{0, "sensorstatus.png"}, {2, "dauertest_empfang.png"}});
    };
    return run_endurance(options).rows_match();
}

// Three minutes on a line corrupting a fifth of the frames; returns the
// chart's file.
QString shoot_corrupting(Camera& camera, EnduranceOptions options) {
    options.ticks = 3 * 60 * 20;
    options.corrupt_share = 0.2;
    options.chart_png = camera.path("chart.png");
    options.at_end = [&](QWidget& window) {
        QApplication::processEvents();
        const QString file = camera.grab(window, "linkquality.png");
        std::printf("%s\n%s\n", qPrintable(file), qPrintable(options.chart_png));
    };
    run_endurance(options);
    return options.chart_png;
}

// In the field: the line pulled for a minute at minute 20, the controller
// silent from minute 38 on; the whole run's chart shades both, the
// window tells the silence. Then both tests on page 2, RunningTests in
// the status bar.
void shoot_field(Camera& camera, EnduranceOptions options) {
    constexpr std::int64_t minute = 60 * 20;
    options.ticks = 40 * minute;
    options.each_tick = [](std::int64_t t, ControllerModel& model, MemoryDevice& line) {
        if (t == 20 * minute) line.unplug();
        if (t == 21 * minute) line.replug();
        if (t == 38 * minute) model.faults.silent = true;
    };
    options.at_end = [&](QWidget& window) {
        window.findChild<QCheckBox*>(QStringLiteral("ChartAll"))->setChecked(true);
        camera.shoot(window, {{0, "silent_1366x768.png"}, {1, "running_tests_1366x768.png"}});
    };
    options.chart_png = camera.path("chart_outage.png");
    run_endurance(options);
    std::printf("%s\n", qPrintable(options.chart_png));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zk3_screenshots <folder> [ticks]\n");
        return 2;
    }
    Camera camera{QDir(QString::fromLocal8Bit(argv[1]))};
    QTemporaryDir logs;
    EnduranceOptions options;
    options.ticks = argc > 2 ? std::stoll(argv[2]) : 72000;
    options.folder = logs.path();
    options.sensor_interval_s = 1;
    options.show_window = true;
    const bool rows_match = shoot_hour(camera, options);
    const QString chart = shoot_corrupting(camera, options);
    shoot_field(camera, options);
    return camera.saved && rows_match && QFile::exists(chart) ? EXIT_SUCCESS : EXIT_FAILURE;
}
