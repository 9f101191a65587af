#pragma once
// One conversation with the controller, for the window and zk3ctl alike: the
// link session, the configuration model, both endurance tests, the check
// after sending and the compare, sensor_codes and the history of
// configurations. It installs every hook, runs the main tick in its one
// order and tells its owner and the other listeners what happened through a
// SessionListener; each face turns that into its own form.

#include "config/konfig_build.h"
#include "config/konfig_check.h"
#include "config/konfig_model.h"
#include "diag/endurance_test.h"
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/file_errors.h"
#include "files/konfig_history.h"
#include "link/link_session.h"
#include "link/monotonic.h"
#include "report/report_reader.h"
#include "report/visit_konfigs.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Whose request a sensor reading answers.
enum class SensorAsker {
    Button,      // a button's request, or none awaited
    SensorTest,  // the continuous sensor test's
    Quiet,       // the guided check's or the service report's: no box for it
};

enum class SessionTest { Sensor, Reception };
enum class LogSide { Sent, Received };
enum class ShortReply { Nak, Ack, Busy, SendReady };

// "ACK-Telegramm empfangen." and the others, as both faces log them.
QString short_reply_text(ShortReply reply);

struct SensorAnswer {
    const T_tele_get_sensorstatus& record;
    SensorView view;
    SensorAsker asker = SensorAsker::Button;
    bool test_running = false;
    // Told with sensor_answered: the sensor test took it as one of its rows.
    bool test_row = false;
};

// A received configuration that answered no check, spread onto the model.
struct KonfigSpread {
    const std::array<QString, 96>& texts;
    bool testing = false;  // the reception test runs
    KonfigModel::Snapshot before;
};

// What the session tells its owner: the link's news (LinkListener) and the
// controller's. Every call comes from inside a tick, a call of the owner's
// or take_frames(), never from elsewhere.
class SessionListener : public LinkListener {
  public:
    // Every hook runs inside this. A conversion or file error it raises ends
    // the hook: the window shows it in its box, zk3ctl prints it.
    virtual void guard(const std::function<void()>& hook) { hook(); }

    // --- The tick, in its order: tick_begins, the receiver (every hook runs
    // there), received, the check's tick, checked, the sensor test's step,
    // the reception test's step, tests_stepped, the link's step, tick_ends.
    // A point that returns false ends the tick there.
    virtual void tick_begins() {}
    virtual void received() {}
    virtual bool checked() { return true; }
    virtual bool tests_stepped() { return true; }
    virtual void tick_ends() {}

    // --- What the controller answered.
    virtual void version(const QString& /*name*/) {}
    virtual void error_memory(std::uint8_t /*code*/) {}
    virtual void short_reply(ShortReply) {}
    // A sensor status as it came, before its view is made (which may raise).
    virtual void sensor_status(const T_tele_get_sensorstatus&) {}
    // Its reading, before the sensor test writes its row; then, once the row
    // is written, sensor_answered.
    virtual void sensor_reading(const SensorAnswer&) {}
    virtual void sensor_answered(const SensorAnswer&) {}

    // A configuration that a request of the owner's own waits for (the
    // service report's): the session does nothing more with it.
    virtual bool konfig_claimed(const konfig_block_t& /*block*/) { return false; }
    // Any other configuration, before anything is done with it.
    virtual void konfig_received(const std::array<QString, 96>& /*texts*/) {}
    // It answered no check: sensor_codes are named from it now. Then one of
    // two: where the owner asks for it (spread_received_konfig), it went
    // onto the model (konfig_spread, with the model as it was before);
    // otherwise konfig_loaded, with the block as it came.
    virtual void konfig_spread(const KonfigSpread&) {}
    virtual void konfig_loaded(const konfig_block_t& /*block*/, bool /*testing*/) {}
    // The outcome of a check after sending or a compare (its answer, or its
    // wait ran out), and an answer that came after its check gave up.
    virtual void check_result(const KonfigCheck::Outcome&) {}
    virtual void check_late(KonfigCheck::Purpose) {}
    // The first of a run of failures to keep a block in the history.
    virtual void history_failed(const QString& /*text*/) {}

    // --- The endurance tests.
    // A line a test logs: its request, its answer.
    virtual void test_line(SessionTest, LogSide, const QString& /*text*/) {}
    // A row written, or lost; the first of a run of lost rows raises
    // EInOutError through guard() instead.
    virtual void test_row(SessionTest, bool /*written*/) {}
    // An X-code named by the rows of the configuration last read, while the
    // reception test runs; before its line and its row.
    virtual void xcode_named(const XcodeShown&) {}
};

class Zk3Session : private LinkListener {
  public:
    // clock: the CSV rows' and the logs' times; monotonic: the tests' run
    // times; now: the history's file names.
    explicit Zk3Session(Wsc32& sio, Clock clock = system_now,
                        const MonotonicClock& monotonic = steady_ms,
                        std::function<QDateTime()> now = &QDateTime::currentDateTime);
    ~Zk3Session() override;
    Zk3Session(const Zk3Session&) = delete;
    Zk3Session& operator=(const Zk3Session&) = delete;

    // The owner: it alone guards the hooks, may end a tick at checked() or
    // tests_stepped() and may claim a configuration.
    void set_listener(SessionListener* listener);
    // Others that hear every event after the owner, in the order added: a
    // page, a running command, the guided check. Added and removed between
    // events, never from inside one.
    void add_listener(SessionListener* listener);
    void remove_listener(SessionListener* listener);

    // --- Connection.
    // The first search after start-up: the port is not released first.
    void start(const QString& path = QString());
    // A new search; no answer to an earlier request is awaited any more.
    void connect(const QString& path = QString());

    // --- The main tick, and the frames taken between ticks (zk3ctl).
    void tick();
    void take_frames();
    // The chart and the answers' wait get the ticks a resting owner left out.
    void skip_ticks(std::uint32_t ticks);
    // A timer, the search, a test or a check needs the next tick.
    bool busy() const;

    // --- Requests by name.
    void request_version();
    void request_error_memory();
    // asker: whose answer it will be. A button's request while the sensor
    // test runs is counted with the test's, so its answer is one of the rows.
    void request_sensor_status(SensorAsker asker = SensorAsker::Button);
    void request_konfig();
    // A request of the service report's reader; a sensor status it asks for
    // is answered quietly.
    void request_for_report(ReportReader::Ask ask);
    // Sends the block and keeps it in the history.
    void send_konfig(const konfig_block_t& block);
    // Asks for the controller's configuration and compares it with what was
    // sent (check after sending) or with expected (compare); check_result
    // tells the outcome.
    void verify_konfig(const konfig_block_t& sent, int answer_ticks = KonfigCheck::kAnswerTicks);
    void compare_konfig(const konfig_block_t& expected, std::optional<KonfigPageValues> page,
                        int answer_ticks = KonfigCheck::kAnswerTicks);

    // --- The endurance tests. Starting writes the file's header first and
    // raises EInOutError when it cannot; the test then stays off.
    void start_sensor_test(const QString& file, int interval_seconds);
    void stop_sensor_test();
    // The request due in this tick's step waits for the next tick.
    void hold_sensor_request();
    void start_reception_test(const QString& file);
    void stop_reception_test();
    void stop_tests();

    // --- State.
    LinkSession& link() { return link_; }
    const LinkSession& link() const { return link_; }
    const SensorTest& sensor_test() const { return sensor_test_; }
    ReceptionTest& reception_test() { return reception_test_; }
    const ReceptionTest& reception_test() const { return reception_test_; }
    const KonfigCheck& check() const { return check_; }
    // The configuration page's state: the window's page shows it.
    KonfigModel& model() { return model_; }
    const sensor_codes_t& sensor_codes() const { return sensor_codes_; }
    // Every configuration that came and went in this session, with the
    // controller's answer to each send: what the service report says changed.
    const VisitKonfigs& visit() const { return visit_; }
    // The version the controller answered last, for the history's names.
    const QString& version() const { return version_; }

    // Every block sent or received goes into the history; off without a folder.
    void use_history(KonfigHistory history) { history_ = std::move(history); }
    KonfigHistory& history() { return history_; }
    // What the history's next entries are noted with. The site and the unit
    // are this session's own (the window's starts without); the file is the
    // one the configuration was loaded from or saved to, until a
    // configuration read from the controller replaces the model.
    void set_site(const QString& site) { note_.site = site.trimmed(); }
    const QString& site() const { return note_.site; }
    void set_unit(const QString& unit) { note_.unit = unit.trimmed(); }
    const QString& unit() const { return note_.unit; }
    void set_konfig_file(const QString& path);
    const QString& konfig_file() const { return note_.konfig_file; }
    // A configuration an owner's own request claimed (the service report's)
    // is kept in the history too.
    void keep_claimed_konfig(bool on) { keep_claimed_ = on; }
    // A configuration read from the controller goes onto the model: the
    // window's page shows it; zk3ctl writes it to a file instead.
    void spread_received_konfig(bool on) { spread_received_ = on; }

  private:
    friend class Zk3SessionTestPeer;

    void install_hooks();
    void on_version(const T_tele_programmversion& record);
    void on_sensor_status(const T_tele_get_sensorstatus& record);
    void on_konfig(const T_tele_get_konfig_ZK3& record);
    void on_xcode(const T_tele_xcode& record);
    // with_file: the block is the configuration file's (sent from it,
    // compared with it, or saved to it), not only the controller's.
    void keep(const konfig_block_t& block, bool sent, bool with_file = true);
    void note_reply(ShortReply reply);
    void step_sensor_test();
    SensorAsker sensor_asker() const;

    // LinkListener
    void connection_step(const ConnectionStep& step) override;
    void line_lost() override;
    void line_back() override;
    void silence_began(const QString& since) override;
    void silence_ended() override;
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override;
    void byte_received() override;
    void port_opening(bool again) override;
    void figures_changed(const LinkCounts& counts) override;

    // The owner first, then every listener added.
    template <typename Event, typename... Args>
    void tell(Event event, const Args&... args) {
        (listener_->*event)(args...);
        for (std::size_t i = 0; i < listeners_.size(); ++i) (listeners_[i]->*event)(args...);
    }

    SessionListener* listener_;
    std::vector<SessionListener*> listeners_;
    Clock clock_;
    std::function<QDateTime()> now_;
    LinkSession link_;
    SensorTest sensor_test_;
    ReceptionTest reception_test_;
    KonfigCheck check_;
    KonfigModel model_;
    sensor_codes_t sensor_codes_{};
    KonfigHistory history_;
    KonfigHistoryNote note_;  // its sequence is the history's to give
    VisitKonfigs visit_;
    bool keep_claimed_ = false;
    bool spread_received_ = false;
    QString version_;
    // Ticks left in which a sensor status still answers a quiet request.
    int quiet_answer_ticks_ = 0;
    SensorAsker quiet_asker_ = SensorAsker::SensorTest;
};
