// Handlers and hooks of the page "ZK3 Konfiguration": checking and sending,
// reading back, and the configuration files.

#include "app/form_main.h"
#include "app/window_texts.h"
#include "config/konfig_block.h"
#include "config/konfig_page.h"
#include "diag/dauertest.h"
#include "files/csv_reader.h"
#include "files/konfig_file.h"
#include "files/string_grid.h"
#include "files/text_file.h"

namespace {

const FileDialogOptions kKonfigFileDialog{QStringLiteral("txt"), QStringLiteral("C:"),
                                          QStringLiteral("Text - Dateien (*.txt)"), 1};

}  // namespace

void TFormMain::request_konfig() {
    tele.sender.tele_get_konfig_ZK3();
    log_senden(QStringLiteral("Sende Get Konfig ZK3"));
}

bool TFormMain::build_block_or_report() {
    const std::optional<QString> failed = build_konfig_block(konfig_page->values(), konfig_block);
    if (failed) boxes_.message(*failed);
    return !failed;
}

void TFormMain::send_konfig() {
    if (!build_block_or_report()) return;
    tele.sender.tele_set_konfig_ZK3(konfig_block);
    log_senden(QStringLiteral("Sende Konfiguration an ZK3"));
}

void TFormMain::hook_send_konfig(T_tele_get_konfig_ZK3& record) {
    const T_tele_get_konfig_ZK3 copy = record;
    log_empfang(QStringLiteral("tele_send_konfig_ZK3 empfangen "));
    sensor_codes = build_sensor_codes(copy.Data);
    konfig_page->load_fields(copy.Data);
    if (!empfang_test->running()) boxes_.message(kGeladen);
}

// --- Configuration files ---

void TFormMain::save_konfig_to_file() {
    if (!build_block_or_report()) return;
    const std::optional<QString> chosen =
        boxes_.ask_file_name(kKonfigFileDialog, BoxQueue::FileDialog::Save);
    if (!chosen) {
        boxes_.message(QStringLiteral("Das Speichern wurde abgebrochen!!"));
        return;
    }
    const std::optional<QString> target = konfig_target_path(*chosen, file_exists);
    if (!target) {
        boxes_.message(meldung_kein_freier_dateiname);
        return;
    }
    save_konfig_file(*target, konfig_block);
    boxes_.message(QStringLiteral("Es wurde erfolgreich in ") + *target +
                   QStringLiteral(" gespeichert!"));
}

void TFormMain::load_konfig_from_file() {
    const std::optional<QString> chosen =
        boxes_.ask_file_name(kKonfigFileDialog, BoxQueue::FileDialog::Open);
    if (!chosen) {
        boxes_.message(QStringLiteral("Das Laden wurde abgebrochen!!"));
        return;
    }
    konfig_reader->setCommaSeparator(u';');
    konfig_reader->setGrid(konfig_grid.get());
    konfig_reader->LoadFromFilename(*chosen);
    konfig_page->load_fields(konfig_fields(*konfig_grid));
    boxes_.message(kGeladen);
}
