// How long the window takes to open a past run's CSV file into the chart
// and its figures, and how much memory that takes beyond the window's own;
// with a second argument, a picture of the page "Sensorstatus" after it.
// Usage: zk3_open_run <file.csv> [picture.png]

#include "diag/ui/sensor_page.h"
#include "support/memory_wsc32.h"
#include "support/scripted_dialogs.h"

#include "app/form_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Kilobytes of the process: now (VmRSS) and at most so far (VmHWM).
long status_kb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key)) + 1)
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zk3_open_run <file.csv> [picture.png]\n");
        return 2;
    }
    MemoryWsc32 sio;
    ScriptedDialogs dialogs;
    TFormMain window(sio, dialogs);
    window.resize(1366, 900);
    window.show();
    window.FormActivate();
    QApplication::processEvents();
    auto* chart = window.findChild<SensorChart*>(QStringLiteral("SensorChart"));
    const long peak_before = status_kb("VmHWM:");

    dialogs.answers.push_back(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer clock;
    clock.start();
    chart->open_run->click();
    QApplication::processEvents();  // the chart drawn
    const qint64 ms = clock.elapsed();
    const long peak_after = status_kb("VmHWM:");
    std::printf(
        "opened in %lld ms, %zu readings; peak memory %ld kB before, %ld kB after (+%ld kB)\n",
        static_cast<long long>(ms), chart->shown().readings().size(), peak_before, peak_after,
        peak_after - peak_before);
    if (!dialogs.errors().empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.errors().front()));
        return 1;
    }
    if (argc > 2) {
        window.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
        QApplication::processEvents();
        if (!window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) return 1;
        std::printf("%s\n", argv[2]);
    }
    return EXIT_SUCCESS;
}
