// The handlers of the configuration page, the configuration files and the
// two endurance tests, with the hooks that serve them.

#include "csv_reader.h"
#include "dauertest.h"
#include "empfang_page.h"
#include "form_main.h"
#include "konfig_block.h"
#include "konfig_file.h"
#include "konfig_page.h"
#include "sensor_page.h"
#include "sensor_status.h"
#include "text_file.h"

#include <QLineEdit>

namespace {

// The folder applies only where it exists; dialog_start_folder() falls back to the user's home.
// The overwrite question stays off because saving picks a free name itself.
const FileDialogOptions kKonfigFileDialog{QStringLiteral("txt"), QStringLiteral("C:"),
                                          QStringLiteral("Text - Dateien (*.txt)"), 1};
const FileDialogOptions kCsvFileDialog{QStringLiteral("csv"), QStringLiteral("C:"),
                                       QStringLiteral("CSV - Dateien (*.csv)"), 1};
const QString kGeladen = QStringLiteral("Daten erfolgreich geladen!");
const QString kKeinSpeicherort =
    QStringLiteral("Der Speicherort wurde nicht vollständig eingestellt!!");

}  // namespace

// --- Configuration page ---

bool TFormMain::build_block_or_report() {
    // The result is the refusal text, or nothing on success. Callers must stop on false, since
    // konfig_block then holds no complete set of the page's values.
    const std::optional<QString> failed = build_konfig_block(konfig_page->values(), konfig_block);
    if (failed) show_message(*failed);
    return !failed;
}

// Sends what the page shows at this moment, as the block is built anew on each click. The log line
// follows the sending, so a refused page leaves no trace in the log.
void TFormMain::bt_konfig_sendenClick() {
    if (!build_block_or_report()) return;
    tele.sender.tele_set_konfig_ZK3(konfig_block);
    log_senden(QStringLiteral("Sende Konfiguration an ZK3"));
}

void TFormMain::hook_send_konfig(T_tele_get_konfig_ZK3& record) {
    const T_tele_get_konfig_ZK3 copy = record;
    log_empfang(QStringLiteral("tele_send_konfig_ZK3 empfangen "));
    // Row names and page fields come from the same copy, so both describe one answer.
    sensor_codes = build_sensor_codes(copy.Data);
    konfig_page->load_fields(copy.Data);
    // A running reception test leads to repeated configuration answers, and a box for each would
    // pile up, so only a single read is confirmed.
    if (!empfang_test->running()) show_message(kGeladen);
}

// --- Configuration files ---

void TFormMain::Button_SP_KONFIGClick() {
    // The values are checked before the dialog opens, so nobody picks a file for a configuration
    // that cannot be saved.
    if (!build_block_or_report()) return;
    const std::optional<QString> chosen = ask_file_name(kKonfigFileDialog, FileDialogMode::Save);
    if (!chosen) {
        show_message(QStringLiteral("Das Speichern wurde abgebrochen!!"));
        return;
    }
    // The target may differ from the chosen name when that file exists already, which is why the
    // message below names target. Without a free name nothing is written.
    const std::optional<QString> target = konfig_target_path(*chosen, file_exists);
    if (!target) {
        show_message(meldung_kein_freier_dateiname);
        return;
    }
    save_konfig_file(*target, konfig_block);
    show_message(QStringLiteral("Es wurde erfolgreich in ") + *target +
                 QStringLiteral(" gespeichert!"));
}

void TFormMain::Button_LADE_KONFIGClick() {
    const std::optional<QString> chosen = ask_file_name(kKonfigFileDialog, FileDialogMode::Open);
    if (!chosen) {
        show_message(QStringLiteral("Das Laden wurde abgebrochen!!"));
        return;
    }
    // Separator and grid must be set before loading, since the reader splits the lines by the one
    // and fills the other.
    konfig_reader->setCommaSeparator(u';');
    konfig_reader->setGrid(konfig_grid.get());
    konfig_reader->LoadFromFilename(*chosen);
    // The rows reach the page only: nothing is sent, and sensor_codes keeps the names from the
    // controller's last answer.
    konfig_page->load_fields(konfig_fields(*konfig_grid));
    show_message(kGeladen);
}

// --- Sensor status and the continuous sensor test ---

void TFormMain::hook_send_sensorstatus(T_tele_get_sensorstatus& record) {
    const SensorView view = make_sensor_view(record);
    sensor_page->show_sensor(view);
    // During the continuous test the answer goes to the test's log in place of the pane and the
    // box, which would otherwise come up for every query.
    if (sensor_test->running()) {
        sensor_test->log_answer(view);
        return;
    }
    log_empfang(QStringLiteral("tele_send_sensorstatus empfangen "));
    show_message(kGeladen);
}

void TFormMain::bt_ZK3_DTClick() {
    // The same button stops a running test; the interval and the file matter only for a start.
    if (sensor_test->running()) {
        sensor_test->stop();
        sensor_page->show_dauertest(false);
        return;
    }
    // The interval is checked first, so the test never runs without one.
    const QString interval = sensor_page->Edit_AInt->text();
    // check_interval() returns the refusal text, or nothing when the interval is usable.
    if (const auto refused = SensorDauertest::check_interval(interval)) {
        show_message(*refused);
        return;
    }
    const std::optional<QString> chosen = ask_file_name(kCsvFileDialog, FileDialogMode::Save);
    if (!chosen) {
        show_message(kKeinSpeicherort);
        return;
    }
    // StrToInt() gets the very text that was checked, even if the field was edited while the file
    // dialog was open.
    sensor_test->start(*chosen, StrToInt(interval));
    sensor_page->show_dauertest(true);
}

// --- Reception endurance test ---

void TFormMain::Button1Click() {
    // Stopping needs no file and returns early; the dialog below belongs to a start alone.
    if (empfang_test->running()) {
        empfang_test->stop();
        empfang_page->show_running(false);
        return;
    }
    const std::optional<QString> chosen = ask_file_name(kCsvFileDialog, FileDialogMode::Save);
    if (!chosen) {
        show_message(kKeinSpeicherort);
        return;
    }
    empfang_test->start(*chosen);
    empfang_page->show_running(true);
}

// Codes are passed on even while no test runs; what becomes of them is up to the test.
void TFormMain::hook_xcode(T_tele_xcode& record) {
    empfang_test->hook_xcode(record, sensor_codes);
}
