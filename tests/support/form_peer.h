/*
 * Reaches the private members of a window under test, and those of the link and the session inside
 * it. The peer holds a plain reference to the form, so it is cheap to make for a single call and
 * must not outlive the form. Link parts and the sensor codes come through the two other peers,
 * because C++ friendship is not passed on from one class to another. At the end, peer() wraps a
 * form, and clock_by_ticks() ties the run times' clock to the ticks counted.
 */
#pragma once
// Tests reach the window's private parts through this peer.

#include "app/form_main.h"
#include "app/konfig_control.h"
#include "app/log_view.h"
#include "app/reception_control.h"
#include "app/sensor_control.h"
#include "app/service_report_control.h"
#include "support/link_peer.h"
#include "support/session_peer.h"

#include <memory>

class TFormMainTestPeer {
  public:
    explicit TFormMainTestPeer(TFormMain& form) : f_(form) {}

    LinkSession& link() const { return f_.link_; }
    Zk3Session& session() const { return f_.session_; }
    // The LinkSessionTestPeer is a temporary, but the reference it hands out is to a member of the
    // link session, so it stays valid after this statement.
    Timers& timers() const { return LinkSessionTestPeer(f_.link_).timers(); }
    Uart& uart() const { return LinkSessionTestPeer(f_.link_).uart(); }
    Telegramme& tele() const { return LinkSessionTestPeer(f_.link_).tele(); }
    ConnectionSequence& connection() const { return LinkSessionTestPeer(f_.link_).connection(); }
    SensorControl& sensor() const { return *f_.sensor_; }
    KonfigControl& konfig() const { return *f_.konfig_; }
    ReceptionControl& empfang() const { return *f_.reception_; }
    ServiceReportControl& report() const { return *f_.report_; }
    konfig_block_t& konfig_block() const { return f_.konfig_->block(); }
    sensor_codes_t& sensor_codes() const { return Zk3SessionTestPeer(f_.session_).sensor_codes(); }

    LogView* MemoSenden() const { return f_.MemoSenden; }
    LogView* MemoEmpfang() const { return f_.MemoEmpfang; }
    QLabel* connection_label() const { return f_.connection_label; }
    Lamp* connection_lamp() const { return f_.connection_lamp; }
    QLabel* port_label() const { return f_.port_label; }
    QLabel* port_in_use() const { return f_.port_in_use; }
    Lamp* activity_lamp() const { return f_.activity_lamp; }
    QLabel* activity_label() const { return f_.activity_label; }
    QPushButton* connect_button() const { return f_.connect_button; }
    QPushButton* quit_button() const { return f_.quit_button; }
    QPushButton* clear_sent_button() const { return f_.clear_sent_button; }
    QPushButton* clear_received_button() const { return f_.clear_received_button; }
    QTabWidget* pages() const { return f_.pages; }
    QSplitter* log_splitter() const { return f_.log_splitter; }
    QLabel* link_status() const { return f_.link_status; }
    void notice(const QString& text) { f_.notice(text); }
    QTimer* main_timer() const { return f_.main_timer; }
    SensorPage* sensor_page() const { return f_.sensor_page; }
    KonfigPage* konfig_page() const { return f_.konfig_page; }
    ReceptionPage* reception_page() const { return f_.reception_page; }
    const SensorTest* sensor_test() const { return &f_.session_.sensor_test(); }
    ReceptionTest* empfang_test() const { return &f_.session_.reception_test(); }

    // Calls the tick directly, so a test can step the window without waiting for main_timer.
    void main_tick() const { f_.main_tick(); }
    std::uint64_t tick_count() const { return f_.ticks_; }

  private:
    TFormMain& f_;
};

inline TFormMainTestPeer peer(TFormMain& form) {
    return TFormMainTestPeer(form);
}
inline TFormMainTestPeer peer(const std::unique_ptr<TFormMain>& form) {
    return TFormMainTestPeer(*form);
}

// The run times' clock goes 50 ms a tick of the window, plus what a test
// jumps it by (a program stopped, a tick held up).
inline void clock_by_ticks(TFormMain& form, const std::int64_t* jump_ms = nullptr) {
    // The pointer is kept and read anew at each call, so a test can change *jump_ms later; that
    // variable must live as long as the clock is used. With 20 ticks and a jump of 3000 the clock
    // tells 20 * 50 + 3000 = 4000 ms.
    form.use_monotonic_clock([&form, jump_ms] {
        return static_cast<std::int64_t>(peer(form).tick_count()) * kTickMs +
               (jump_ms ? *jump_ms : 0);
    });
}
