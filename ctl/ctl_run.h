#pragma once
// One zk3ctl command run on a link session, tick by tick. The owner calls
// start() once, then tick() every 50 ms and take_frames() whenever the port
// has bytes, until one returns the exit status; a test calls both by hand.

#include "config/konfig_check.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_part.h"
#include "ctl/konfig_source.h"
#include "diag/dauertest.h"
#include "files/frame_trace.h"
#include "files/konfig_history.h"
#include "link/answer_watch.h"
#include "link/link_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CtlRun : public LinkListener {
  public:
    using Line = std::function<void(const QString&)>;
    struct Io {
        Line out;                   // a result line for standard output
        Line err;                   // a message line for standard error
        Line progress;              // the progress line, redrawn; empty when nobody watches
        Clock clock = &system_now;  // times of the CSV rows
        std::function<QDateTime()> now = &QDateTime::currentDateTime;  // times of monitor lines
        MonotonicClock monotonic = &steady_ms;                         // run times and durations
    };

    CtlRun(LinkSession& link, CtlOptions options, Io io);
    ~CtlRun() override;
    CtlRun(const CtlRun&) = delete;
    CtlRun& operator=(const CtlRun&) = delete;

    // Checks the files and starts the search; the exit status when the
    // command ends at once (ports, a bad file).
    std::optional<int> start();
    // One main tick; the exit status once the command has ended.
    std::optional<int> tick();
    // Bytes arrived: every complete frame is taken now and the command goes
    // on at once, without waiting for the tick. From the event loop only.
    std::optional<int> take_frames();
    // A line typed on standard input (sensor-check: Enter skips a step).
    void input_line(const QString& line);
    // SIGINT or SIGTERM: a test ends cleanly at the next tick.
    void request_stop() { stop_requested_ = true; }
    // The program may rest: nothing left that counts ticks.
    bool finished() const { return result_.has_value(); }

    const SensorDauertest& sensor_test() const { return *sensor_test_; }
    const EmpfangsDauertest& reception_test() const { return *reception_test_; }

    // LinkListener
    void connection_step(const ConnectionStep& step) override;
    void line_lost() override;
    void line_back() override;
    void silence_began(const QString& since) override;
    void silence_ended() override;
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override;
    void port_opening(bool again) override;

  private:
    void install_hooks();
    std::optional<int> prepare();
    std::optional<int> prepare_command();
    std::optional<int> read_batch();
    std::optional<int> open_trace(const QStringList& named);
    void begin();
    void take_line(std::size_t at);
    void next_line();
    void begin_due();
    void finish(int code, const QString& message = QString());
    void fail(int code, const QString& message) { finish(code, message); }
    void emit_json(const QJsonObject& object);
    // An event of the run in the JSON stream: what happened, when, in words.
    void emit_event(const char* name, const QString& text, QJsonObject details = {});
    // A message that ends the command: on standard error, and as JSON.
    void say_error(int code, const QString& message);
    int answer_ticks(int usual) const;
    // A documented "innerhalb von 2 s" with the --timeout in its place.
    QString waited(const QString& message) const;
    // Asks again when a retry is left: says so and returns true.
    bool retry(const QString& why, const char* reason, QJsonObject details = {});
    void take_pending_retries();
    bool awaiting_answer() const;
    void watch_answer_tick();
    void end_long_run();
    void show_progress();
    bool long_run() const;
    std::int64_t running_ms() const;
    std::int64_t duration_ms() const;
    bool duration_reached() const;
    QString stamped(const QString& text) const;

    void on_version(const T_tele_programmversion& record);
    void on_error_memory(const T_tele_fehlermeldung& record);
    void on_sensor_status(const T_tele_get_sensorstatus& record);
    void on_konfig(const T_tele_get_konfig_ZK3& record);
    void on_xcode(const T_tele_xcode& record);
    void on_short_reply(const QString& log_line, bool accepted);
    void check_outcome(const KonfigCheck::Outcome& outcome);
    void save_konfig(const std::array<QString, 96>& texts);
    void maybe_done_sending();
    void keep_history(const konfig_block_t& block, bool sent);

    LinkSession& link_;
    CtlOptions options_;
    Io io_;
    std::optional<int> result_;
    bool connected_ = false;
    bool stop_requested_ = false;
    QString version_;
    Timestamp last_stamp_;  // the time the tests' clock gave last
    std::unique_ptr<SensorDauertest> sensor_test_;
    std::unique_ptr<EmpfangsDauertest> reception_test_;
    std::unique_ptr<FrameTrace> trace_;  // every frame, with --trace
    sensor_codes_t sensor_codes_{};
    KonfigSource source_;
    KonfigCheck konfig_check_;
    // The single answer a short command waits for.
    std::optional<int> answer_ticks_left_;
    std::optional<QString> konfig_fault_;  // how the configuration came broken
    bool acknowledged_ = false;
    std::optional<KonfigCheck::Outcome> verified_;
    KonfigHistory history_;  // --history
    RunTimer monitor_time_{io_.monotonic};
    std::int64_t progress_second_ = 0;  // the last whole second the progress line showed
    // A batch: its commands, the one running, and whether the next is yet to begin.
    std::vector<BatchLine> batch_;
    std::size_t batch_at_ = 0;
    bool next_due_ = false;
    bool emitted_ = false;  // the running command has printed its JSON object
    int retries_left_ = 0;
    bool search_again_ = false;
    std::optional<FrameEvent> broken_answer_;
    std::unique_ptr<CtlPart> part_;  // a command in a file of its own
};

// An error as the one JSON object that --json prints for it.
QString ctl_error_json(const QString& message, int exit_code);
