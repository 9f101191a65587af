/*
 * Connects the page of the reception test with the session that runs it: a click starts or stops
 * the test, and the X-codes the session names are passed on to the page. Whether a test runs is
 * asked of the session each time, so no second state has to be kept in step.
 */
#include "app/reception_control.h"

#include "app/page_host.h"
#include "diag/endurance_test.h"
#include "diag/live_figures.h"
#include "diag/ui/reception_page.h"
#include "session/zk3_session.h"

#include <QPushButton>

ReceptionControl::ReceptionControl(ReceptionPage& page, Zk3Session& session, PageHost& host)
    : page_(page), session_(session), host_(host) {
    session_.add_listener(this);
    page_.show_counts(&test().counts());
    on_click(host_, page_.reception_test_button, [this] { toggle_reception_test(); });
}

void ReceptionControl::toggle_reception_test() {
    if (running()) {
        session_.stop_reception_test();
        page_.show_running(false);
        show_figures();
        return;
    }
    const std::optional<QString> chosen = host_.ask_log_file();
    if (!chosen) return;
    // The session comes first: if the start throws, the page does not show a running test.
    session_.start_reception_test(*chosen);
    page_.show_running(true);
    show_figures();
}

ReceptionControl::~ReceptionControl() {
    // Registered in the constructor; without this the session would keep a pointer to a destroyed
    // listener.
    session_.remove_listener(this);
}

void ReceptionControl::xcode_named(const XcodeShown& shown) {
    page_.show_xcode(shown);
}

void ReceptionControl::show_figures() {
    page_.figures->show_figures(empfang_figures(test()), test().rows().failing());
}

void ReceptionControl::stop() {
    session_.stop_reception_test();
}

bool ReceptionControl::running() const {
    return session_.reception_test().running();
}

ReceptionTest& ReceptionControl::test() {
    return session_.reception_test();
}
