/*
 * Shows a recorded run in place of the live one and switches back. open_file reads the file, lets
 * the kind found in it choose the page and brings that page to the front; each show_live method
 * undoes this for one page. An opened run is counted in opened_counts_, apart from the live
 * counts.
 */
#include "app/run_control.h"

#include "app/page_host.h"
#include "diag/run_output.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"

#include <limits>

RunControl::RunControl(SensorPage& sensor, ReceptionPage& empfang, PageHost& host,
                       XcodeCounts& live_counts, std::function<void(QWidget*)> show_page)
    : sensor_(sensor),
      reception_(empfang),
      host_(host),
      live_counts_(live_counts),
      show_page_(std::move(show_page)) {
    // This is a signal of the chart and not a button's click, so the error handling that on_click
    // brings along is called by hand.
    QObject::connect(sensor_.chart, &SensorChart::open_requested, sensor_.chart,
                     [this] { host_.guarded([this] { open_run(); }); });
    on_click(host_, reception_.open_run, [this] { open_run(); });
    on_click(host_, sensor_.run_view->live, [this] { show_live_sensor(); });
    on_click(host_, reception_.run_view->live, [this] { show_live_reception(); });
}

void RunControl::open_run() {
    static const FileDialogOptions csv_dialog{QStringLiteral("csv"), QStringLiteral("C:"),
                                              QStringLiteral("CSV - Dateien (*.csv)"), 1};
    const std::optional<QString> chosen =
        host_.ask_file(DialogFolder::Csv, csv_dialog, BoxQueue::FileDialog::Open);
    if (chosen) open_file(*chosen);
}

void RunControl::open_file(const QString& path) {
    SensorSeries readings(std::numeric_limits<std::size_t>::max());
    // The readings go into a local series first. A refused or unreadable file returns before any
    // widget is touched, and only a sensor run moves them into the chart.
    const RunFile run = analyze_run_file(path, &readings);
    if (!run.refusal.isEmpty()) {
        host_.boxes().error(run.refusal);
        return;
    }
    if (run.nothing_readable()) {
        host_.boxes().error(run_unreadable_text(run));
        return;
    }
    if (run.kind == RunFile::Kind::Sensor) {
        sensor_.chart->show_opened(std::move(readings), path,
                                   run.rows > 0 ? run_time_text(run.first) : QString());
        sensor_.run_view->show_run(run);
        show_page_(&sensor_);
        return;
    }
    // Filled in a member and not in a local, as the page is handed its address and this call
    // returns while the run is still on show.
    fill_counts(run, opened_counts_);
    reception_.show_counts(&opened_counts_);
    reception_.figures->hide();
    reception_.run_view->show_run(run);
    show_page_(&reception_);
}

void RunControl::show_live_sensor() {
    sensor_.chart->show_live();
    sensor_.run_view->hide();
}

void RunControl::show_live_reception() {
    reception_.show_counts(&live_counts_);
    reception_.run_view->hide();
    reception_.figures->show();
}
