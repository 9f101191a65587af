#pragma once
// What zk3ctl does as the window does it, in one place: the endurance tests,
// the check after sending and the compare, the sensor codes that name the
// X-codes, the history of configurations, the hooks and the parts of the
// tick that are the window's too. It tells its listener what came.

#include "config/konfig_check.h"
#include "diag/dauertest.h"
#include "files/konfig_history.h"
#include "link/link_session.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class ControllerFlows {
  public:
    struct Listener {
        virtual ~Listener() = default;
        virtual void version(const QString& name) = 0;
        virtual void error_memory(int code) = 0;
        virtual void sensor_status(const T_tele_get_sensorstatus& record) = 0;
        virtual void sensor_reading(const SensorView& view) = 0;
        // A row the sensor test wrote, with the time it carries.
        virtual void test_row(const SensorView& view, const Timestamp& when) = 0;
        virtual void xcode_named(const XcodeShown& shown, const Timestamp& when) = 0;
        // A line of the reception test's log.
        virtual void test_line(const QString& line) = 0;
        // A test's file could not be written: the message.
        virtual void test_failed(const QString& message) = 0;
        // True when the configuration was taken before the flows see it.
        virtual bool konfig_offered(const std::array<QString, 96>& texts) = 0;
        virtual void check_result(const KonfigCheck::Outcome& outcome) = 0;
        virtual void konfig_received(const std::array<QString, 96>& texts) = 0;
        virtual void konfig_unreadable(const QString& message) = 0;
        virtual void short_reply(const QString& log_line, bool accepted) = 0;
        // A message line that stops nothing.
        virtual void notice(const QString& line) = 0;
    };
    struct Clocks {
        Clock clock;
        std::function<QDateTime()> now;
        MonotonicClock monotonic;
    };

    ControllerFlows(LinkSession& link, Listener& listener, Clocks clocks,
                    const QString& history_folder);
    ControllerFlows(const ControllerFlows&) = delete;
    ControllerFlows& operator=(const ControllerFlows&) = delete;

    void install_hooks();
    // The parts of the main tick, in their order between the command line's own.
    void receive() { link_.receive(); }
    void check_tick();
    void tests_step();
    void link_step() { link_.step(); }
    // A frame as the link saw it.
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes);
    // As in the window: a port the search opens lets the sensor test ask at once.
    void port_opening(bool again) {
        if (!again) sensor_test_->restart_pace();
    }

    void stop_tests();
    // A history that cannot be written is said once and stops nothing.
    void keep_history(const konfig_block_t& block, bool sent);

    LinkSession& link() { return link_; }
    SensorDauertest& sensor_test() { return *sensor_test_; }
    EmpfangsDauertest& reception_test() { return *reception_test_; }
    KonfigCheck& check() { return konfig_check_; }
    bool check_waiting() const { return konfig_check_.waiting(); }
    const QString& version() const { return version_; }

  private:
    void on_sensor_status(const T_tele_get_sensorstatus& record);
    void on_konfig(const T_tele_get_konfig_ZK3& record);
    void on_xcode(const T_tele_xcode& record);
    void log_sensor_answer(const SensorView& view);

    LinkSession& link_;
    Listener& listener_;
    Clocks clocks_;
    QString version_;
    Timestamp last_stamp_;  // the time the tests' clock gave last
    std::unique_ptr<SensorDauertest> sensor_test_;
    std::unique_ptr<EmpfangsDauertest> reception_test_;
    sensor_codes_t sensor_codes_{};
    KonfigCheck konfig_check_;
    KonfigHistory history_;
};
