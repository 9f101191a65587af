// Handlers and hooks of the page "Dauertest Empfang".

#include "app/form_main.h"
#include "diag/dauertest.h"
#include "diag/empfang_page.h"

void TFormMain::toggle_reception_test() {
    // One button for both directions: a running test is stopped without a question, and a new one
    // starts only after a log file was chosen.
    if (empfang_test->running()) {
        empfang_test->stop();
        empfang_page->show_running(false);
        show_run_figures();
        return;
    }
    const std::optional<QString> chosen = ask_log_file();
    if (!chosen) return;
    empfang_test->start(*chosen);
    empfang_page->show_running(true);
    show_run_figures();
}

void TFormMain::hook_xcode(T_tele_xcode& record) {
    // Passes the codes of the configuration last read, from which the test names the row.
    empfang_test->hook_xcode(record, sensor_codes);
}
