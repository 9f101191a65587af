// Screenshots of the pages "Sensorstatus" and "Dauertest Empfang" after a
// simulated hour of both endurance tests (sensor test every second), then of
// "Sensorstatus" after three minutes on a line that corrupts a fifth of the
// frames ("Leitung ..." in the connection column) and the chart it saves.
// Usage: zk3_screenshots <folder> [ticks]

#include "endurance.h"

#include <QApplication>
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
    options.at_end = [&](QWidget& window) {
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        window.resize(window.width(), 1180);  // tall enough for the whole page, chart included
        const std::pair<int, const char*> shots[] = {{0, "sensorstatus.png"},
                                                     {2, "dauertest_empfang.png"}};
        for (const auto& [index, name] : shots) {
            pages->setCurrentIndex(index);
            QApplication::processEvents();
            const QString file = out.filePath(QString::fromLatin1(name));
            saved = window.grab().save(file, "PNG") && saved;
            std::printf("%s\n", qPrintable(file));
        }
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
    return saved && r.rows_match() && QFile::exists(corrupting.chart_png) ? EXIT_SUCCESS
                                                                          : EXIT_FAILURE;
}
