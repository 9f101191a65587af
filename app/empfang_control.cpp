/*
 * Ties the page's button and displays to the reception test, which is reached through session_ and
 * not held here. The button's action depends on running(), asked afresh at each click.
 */
#include "app/empfang_control.h"

#include "app/page_host.h"
#include "diag/endurance_test.h"
#include "diag/run_figures.h"
#include "diag/ui/empfang_page.h"
#include "session/zk3_session.h"

#include <QPushButton>

EmpfangControl::EmpfangControl(EmpfangPage& page, Zk3Session& session, PageHost& host)
    : page_(page), session_(session), host_(host) {
    page_.show_counts(&test().counts());
    on_click(host_, page_.reception_test_button, [this] { toggle_reception_test(); });
}

void EmpfangControl::toggle_reception_test() {
    if (running()) {
        session_.stop_reception_test();
        page_.show_running(false);
        show_figures();
        return;
    }
    const std::optional<QString> chosen = host_.ask_log_file();
    // Without a chosen file nothing has changed yet. The page shows the test as running only after
    // the start call has returned.
    if (!chosen) return;
    session_.start_reception_test(*chosen);
    page_.show_running(true);
    show_figures();
}

void EmpfangControl::show_xcode(const XcodeShown& shown) {
    page_.show_xcode(shown);
}

void EmpfangControl::show_figures() {
    page_.figures->show_figures(empfang_figures(test()), test().rows().failing());
}

void EmpfangControl::stop() {
    // Unlike the button's way of stopping, this leaves the page's display as it is.
    session_.stop_reception_test();
}

bool EmpfangControl::running() const {
    return session_.reception_test().running();
}

ReceptionTest& EmpfangControl::test() {
    return session_.reception_test();
}
