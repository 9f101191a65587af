#pragma once
// The logic of the page "Dauertest Empfang": the reception test and the
// X-codes it logs, named by the rows of the configuration last read.

#include "diag/xcode.h"
#include "link/konvert.h"
#include "link/monotonic.h"
#include "link/telegramme.h"

#include <QString>

#include <array>
#include <memory>

class EmpfangPage;
class EmpfangsDauertest;
class LinkSession;
class PageHost;

class EmpfangControl {
  public:
    EmpfangControl(EmpfangPage& page, LinkSession& link, PageHost& host, Clock clock,
                   MonotonicClock monotonic);
    ~EmpfangControl();

    // "Empfangsdauertest starten" / "… beenden".
    void toggle_reception_test();
    void hook_xcode(T_tele_xcode& record);
    // A configuration read from the controller names the rows of the codes
    // from now on. Returns whether the test runs.
    bool konfig_received(const std::array<QString, 96>& fields);

    void tick_step();
    void show_figures();
    void stop();

    bool running() const;
    EmpfangsDauertest& test() { return *test_; }
    sensor_codes_t& sensor_codes() { return sensor_codes_; }

  private:
    EmpfangPage& page_;
    PageHost& host_;
    Clock clock_;
    std::unique_ptr<EmpfangsDauertest> test_;
    sensor_codes_t sensor_codes_;
};
