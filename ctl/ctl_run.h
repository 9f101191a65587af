#pragma once
// The runner of zk3ctl's commands on a link session, tick by tick. The owner
// calls start() once, then tick() every 50 ms and take_frames() whenever the
// port has bytes, until one returns the exit status; a test calls both by
// hand. It owns what every command shares: the output (result lines, JSON,
// the progress line), the waits and retries, the batch and the exit.

#include "ctl/commands/command.h"
#include "ctl/controller_flows.h"
#include "ctl/ctl_options.h"
#include "files/frame_trace.h"
#include "link/link_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CtlRun : public LinkListener, public CommandHost, private ControllerFlows::Listener {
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

    const SensorDauertest& sensor_test() { return flows_.sensor_test(); }
    const EmpfangsDauertest& reception_test() { return flows_.reception_test(); }

    // LinkListener
    void connection_step(const ConnectionStep& step) override;
    void line_lost() override;
    void line_back() override;
    void silence_began(const QString& since) override;
    void silence_ended() override;
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override;
    void port_opening(bool again) override { flows_.port_opening(again); }

    // CommandHost
    const CtlOptions& options() const override { return options_; }
    ControllerFlows& flows() override { return flows_; }
    void out(const QString& line) override { io_.out(line); }
    void err(const QString& line) override { io_.err(line); }
    bool draws_progress() const override { return static_cast<bool>(io_.progress); }
    void progress(const QString& line) override;
    void emit_json(const QJsonObject& object) override;
    void finish(int code, const QString& message = QString()) override;
    bool ended() const override { return result_.has_value(); }
    Timestamp stamp() const override { return io_.clock(); }
    QDateTime now() const override { return io_.now(); }
    MonotonicClock monotonic() const override { return io_.monotonic; }
    void expect_answer(int usual_ticks) override { answer_ticks_left_ = answer_ticks(usual_ticks); }
    bool answer_came() override;
    int answer_ticks(int usual) const override;
    QString waited(const QString& message) const override;

  private:
    // ControllerFlows::Listener: each to the command while it runs.
    void version(const QString& name) override;
    void error_memory(int code) override;
    void sensor_status(const T_tele_get_sensorstatus& record) override;
    void sensor_reading(const SensorView& view) override;
    void test_row(const SensorView& view, const Timestamp& when) override;
    void xcode_named(const XcodeShown& shown, const Timestamp& when) override;
    void test_line(const QString& line) override;
    void test_failed(const QString& message) override;
    bool konfig_offered(const std::array<QString, 96>& texts) override;
    void check_result(const KonfigCheck::Outcome& outcome) override;
    void konfig_received(const std::array<QString, 96>& texts) override;
    void konfig_unreadable(const QString& message) override;
    void short_reply(const QString& log_line, bool accepted) override;
    void notice(const QString& line) override { io_.err(line); }

    // The steps of start().
    std::optional<int> run_at_once();
    std::optional<int> read_batch();
    std::optional<int> prepare_command();
    std::optional<int> open_trace();
    std::optional<int> search();
    // The steps of tick(): the flows' parts and the command line's own.
    void receive_frames() { flows_.receive(); }
    void check_tick() { flows_.check_tick(); }
    void tests_step() { flows_.tests_step(); }
    void link_step() { flows_.link_step(); }
    void take_pending_retries();
    void stop_if_asked();
    void near_duration();
    void command_tick();
    void end_at_duration();
    void watch_answer_tick();
    void show_progress();

    bool live() const { return connected_ && !result_; }
    void begin() { command_->begin(); }
    void take_line(std::size_t at);
    void next_line();
    void begin_due();
    // An event of the run in the JSON stream: what happened, when, in words.
    void emit_event(const char* name, const QString& text, QJsonObject details = {});
    // A message that ends the command: on standard error, and as JSON.
    void say_error(int code, const QString& message);
    // Asks again when a retry is left: says so and returns true.
    bool retry(const QString& why, const char* reason, QJsonObject details = {});
    void retry_or_fail(const QString& message);
    bool awaiting_answer() const;
    void end_long_run();
    bool long_run() const { return command_ && command_->long_run(); }
    std::int64_t duration_ms() const;
    bool duration_reached() const;
    QString port_text(const QString& text) const;

    LinkSession& link_;
    CtlOptions options_;
    Io io_;
    ControllerFlows flows_;
    std::unique_ptr<FrameTrace> trace_;  // every frame, with --trace
    std::unique_ptr<Command> command_;
    std::unique_ptr<Command> retired_;  // the batch's command before, until its call returned
    std::optional<int> result_;
    bool connected_ = false;
    bool stop_requested_ = false;
    // The single answer a short command waits for.
    std::optional<int> answer_ticks_left_;
    std::int64_t progress_second_ = 0;  // the last whole second the progress line showed
    // A batch: its file, its commands, the one running, and whether the next is yet to begin.
    QString batch_file_;
    std::vector<BatchLine> batch_;
    std::size_t batch_at_ = 0;
    bool next_due_ = false;
    bool emitted_ = false;  // the running command has printed its JSON object
    int retries_left_ = 0;
    bool search_again_ = false;
    std::optional<FrameEvent> broken_answer_;
};

// An error as the one JSON object that --json prints for it.
QString ctl_error_json(const QString& message, int exit_code);
