// Handlers and hooks of the page "Sensorstatus": version, error memory,
// sensor status and the continuous sensor test.

#include "app/form_main.h"
#include "app/window_texts.h"
#include "diag/dauertest.h"
#include "diag/empfang_page.h"
#include "diag/run_figures.h"
#include "diag/sensor_page.h"
#include "diag/sensor_status.h"

#include <QDir>
#include <QLineEdit>

void TFormMain::request_version() {
    link_.sender().tele_get_programmversion();
    log_senden(QStringLiteral("Sende Get Programmversion"));
    // The version field is emptied with each request, so an old version is not taken for the
    // answer to this one.
    sensor_page->Edit_prg_version->clear();
}

void TFormMain::request_error_memory() {
    link_.sender().tele_get_fehlerspeicher();
    log_senden(QStringLiteral("Sende Get Fehlerspeicher"));
    // An old error text would otherwise look like the answer to this request; hook_fehlermeldung
    // fills the edit again.
    sensor_page->error_memory_edit->clear();
}

// The code is padded with spaces to three places, so code 7 is logged as "  7". A code with a text
// of its own gives two log lines, the number and the text.
void TFormMain::hook_fehlermeldung(T_tele_fehlermeldung record) {
    const QString line =
        QStringLiteral("Fehlermeldung-Telegramm empfangen: Code = %1").arg(record.code, 3);
    log_empfang(line);
    // Codes without a text of their own show the log line again.
    const QString shown = error_code_text(record.code).value_or(line);
    log_empfang(shown);
    sensor_page->error_memory_edit->setText(shown);
}

void TFormMain::request_sensor_status() {
    link_.sender().tele_get_sensorstatus();
    log_senden(QStringLiteral("Sende Get Sensorstatus"));
}

// Page and chart take in the answer whether or not a test runs. During a test the answer then goes
// to the test's log and the method returns, so a running test does not raise a message box for
// each answer.
void TFormMain::hook_send_sensorstatus(T_tele_get_sensorstatus& record) {
    const SensorView view = make_sensor_view(record);
    sensor_page->show_sensor(view);
    sensor_page->chart->add(record);
    if (sensor_test->running()) {
        sensor_test->log_answer(view);
        return;
    }
    log_empfang(QStringLiteral("tele_send_sensorstatus empfangen "));
    boxes_.message(kGeladen);
}

void TFormMain::toggle_sensor_test() {
    if (sensor_test->running()) {
        sensor_test->stop();
        sensor_page->show_dauertest(false);
        show_run_figures();
        return;
    }
    // The interval is checked first, so the test never runs without one.
    const QString interval = sensor_page->Edit_AInt->text();
    if (const auto refused = SensorDauertest::check_interval(interval)) {
        boxes_.message(*refused);
        return;
    }
    const std::optional<QString> chosen = ask_log_file();
    // Cancelling the file dialog leaves everything as it was: no test starts and the chart keeps
    // its curve.
    if (!chosen) return;
    sensor_test->start(*chosen, StrToInt(interval));
    sensor_page->show_dauertest(true);
    // Answers to single requests also land in the chart, so it is emptied to keep them out of this
    // test's curve.
    sensor_page->chart->clear();
    show_run_figures();
}

void TFormMain::save_chart() {
    static const FileDialogOptions png_dialog{QStringLiteral("png"), QString(),
                                              QStringLiteral("PNG - Bilder (*.png)"), 1};
    const std::optional<QString> chosen =
        boxes_.ask_file_name(png_dialog, BoxQueue::FileDialog::Save);
    if (!chosen) return;
    // A cancelled dialog ends silently above; only a failed write raises the error box, with the
    // path in the platform's own notation.
    if (!sensor_page->chart->save_png(*chosen))
        boxes_.error(QStringLiteral("Das Diagramm konnte nicht gespeichert werden: %1")
                         .arg(QDir::toNativeSeparators(*chosen)));
}

void TFormMain::show_run_figures() {
    sensor_page->figures->show_figures(sensor_figures(*sensor_test));
    empfang_page->figures->show_figures(empfang_figures(*empfang_test));
}
