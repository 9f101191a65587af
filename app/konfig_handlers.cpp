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

#include <QCheckBox>

namespace {

const FileDialogOptions kKonfigFileDialog{QStringLiteral("txt"), QStringLiteral("C:"),
                                          QStringLiteral("Text - Dateien (*.txt)"), 1};

}  // namespace

// Sends only the request and logs it; the answer arrives later in hook_send_konfig.
void TFormMain::request_konfig() {
    link_.sender().tele_get_konfig_ZK3();
    log_senden(QStringLiteral("Sende Get Konfig ZK3"));
}

// Fills the member konfig_block from the page. A returned text means a check failed: it is shown,
// and the false result makes send_konfig and save_konfig_to_file stop.
bool TFormMain::build_block_or_report() {
    const std::optional<QString> failed = build_konfig_block(konfig_page->values(), konfig_block);
    if (failed) boxes_.message(*failed);
    return !failed;
}

void TFormMain::send_konfig() {
    if (!build_block_or_report()) return;
    link_.sender().tele_set_konfig_ZK3(konfig_block);
    log_senden(QStringLiteral("Sende Konfiguration an ZK3"));
    // The check after sending is optional. It reads the configuration back and expects the same
    // konfig_block that was just sent.
    if (konfig_page->CB_Pruefen->isChecked())
        request_konfig_for(KonfigCheck::Purpose::Verify, konfig_block);
}

// The page's own checks run first: a page that cannot be sent is not compared.
void TFormMain::compare_konfig() {
    const KonfigPageValues values = konfig_page->values();
    // Built into a local block, so a comparison leaves konfig_block alone. The page values travel
    // along with the block to konfig_check.
    konfig_block_t block{};
    if (const std::optional<QString> failed = build_konfig_block(values, block)) {
        boxes_.message(*failed);
        return;
    }
    request_konfig_for(KonfigCheck::Purpose::Compare, block, values);
}

void TFormMain::request_konfig_for(KonfigCheck::Purpose purpose, const konfig_block_t& expected,
                                   std::optional<KonfigPageValues> page) {
    // Request first, then register the expectation, so that the next answer can be claimed by
    // konfig_check in hook_send_konfig.
    request_konfig();
    konfig_check.asked(purpose, expected, std::move(page));
}

void TFormMain::show_check_outcome(const KonfigCheck::Outcome& outcome) {
    // The purpose decides the wording when no answer came. It also decides what an empty list of
    // differences means: Verify reports "identical" in a plain message, while Compare still opens
    // the differences box.
    const bool compare = outcome.purpose == KonfigCheck::Purpose::Compare;
    if (!outcome.answered)
        boxes_.message(compare ? meldung_vergleich_ohne_antwort : meldung_nicht_bestaetigt);
    else if (!compare && outcome.differences.empty())
        boxes_.message(meldung_geprueft_identisch);
    else
        boxes_.konfig_differences(outcome.purpose, outcome.differences);
}

void TFormMain::hook_send_konfig(T_tele_get_konfig_ZK3& record) {
    const T_tele_get_konfig_ZK3 copy = record;
    log_empfang(QStringLiteral("tele_send_konfig_ZK3 empfangen "));
    // An answer to a comparison or a check leaves page and sensor_codes alone.
    std::optional<KonfigCheck::Outcome> outcome;
    // take() returns true when the answer belongs to a pending check, and fills outcome only if
    // there is something to show. In both cases the hook stops here.
    if (konfig_check.take(copy.Data, outcome)) {
        if (outcome) show_check_outcome(*outcome);
        return;
    }
    // The reception test hears of the configuration before sensor_codes is rebuilt from the same
    // data and the page is filled. While the test runs, the "loaded" box is suppressed.
    empfang_test->konfig_received();
    sensor_codes = build_sensor_codes(copy.Data);
    konfig_page->load_fields(copy.Data);
    if (!empfang_test->running()) boxes_.message(kGeladen);
}

// --- Configuration files ---

void TFormMain::save_konfig_to_file() {
    // Checks come before the dialog: an invalid page ends the save before a file name is asked
    // for.
    if (!build_block_or_report()) return;
    const std::optional<QString> chosen =
        ask_file(DialogFolder::Konfig, kKonfigFileDialog, BoxQueue::FileDialog::Save);
    if (!chosen) {
        boxes_.message(QStringLiteral("Das Speichern wurde abgebrochen!!"));
        return;
    }
    // The target can differ from the chosen name, as existing files are taken into account;
    // without a free name the save ends with a message.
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
        ask_file(DialogFolder::Konfig, kKonfigFileDialog, BoxQueue::FileDialog::Open);
    if (!chosen) {
        boxes_.message(QStringLiteral("Das Laden wurde abgebrochen!!"));
        return;
    }
    // The reader needs its separator and its target grid before LoadFromFilename, because
    // konfig_file_line afterwards takes the fields from that grid.
    konfig_reader->setCommaSeparator(u';');
    konfig_reader->setGrid(konfig_grid.get());
    konfig_reader->LoadFromFilename(*chosen);
    const KonfigFileLine line = konfig_file_line(*konfig_reader, *konfig_grid);
    // Nothing reaches the page until all checks on the fields have passed; on a fault the user
    // sees file, line and reason, and the old page values remain.
    if (const auto fault = check_konfig_fields(line.fields, line.field_count)) {
        boxes_.error(konfig_load_fault_message(*chosen, line.line, *fault));
        return;
    }
    konfig_page->load_fields(line.fields);
    boxes_.message(kGeladen);
}
