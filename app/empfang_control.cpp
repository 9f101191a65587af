#include "app/empfang_control.h"

#include "app/page_host.h"
#include "config/konfig_block.h"
#include "diag/dauertest.h"
#include "diag/empfang_page.h"
#include "diag/run_figures.h"
#include "link/link_session.h"

#include <QPushButton>

EmpfangControl::EmpfangControl(EmpfangPage& page, LinkSession& link, PageHost& host, Clock clock,
                               MonotonicClock monotonic)
    : page_(page), host_(host), clock_(clock) {
    test_ = std::make_unique<EmpfangsDauertest>(
        [&link] { link.sender().tele_get_konfig_ZK3(); },
        [this](const QString& t) { host_.log_senden(t); },
        [this](const QString& t) { host_.log_empfang(t); }, std::move(clock),
        [this](const XcodeShown& shown) { page_.show_xcode(shown); }, std::move(monotonic));
    page_.show_counts(&test_->counts());
    on_click(host_, page_.reception_test_button, [this] { toggle_reception_test(); });
}

EmpfangControl::~EmpfangControl() = default;

void EmpfangControl::toggle_reception_test() {
    if (test_->running()) {
        test_->stop();
        page_.show_running(false);
        show_figures();
        return;
    }
    const std::optional<QString> chosen = host_.ask_log_file();
    if (!chosen) return;
    test_->start(*chosen);
    test_->note_started(clock_());
    page_.show_running(true);
    show_figures();
}

void EmpfangControl::hook_xcode(T_tele_xcode& record) {
    test_->hook_xcode(record, sensor_codes_);
}

bool EmpfangControl::konfig_received(const std::array<QString, 96>& fields) {
    test_->konfig_received();
    sensor_codes_ = build_sensor_codes(fields);
    return test_->running();
}

void EmpfangControl::tick_step() {
    test_->tick_step();
}

void EmpfangControl::show_figures() {
    page_.figures->show_figures(empfang_figures(*test_), test_->rows().failing());
}

void EmpfangControl::stop() {
    test_->stop();
}

bool EmpfangControl::running() const {
    return test_->running();
}
