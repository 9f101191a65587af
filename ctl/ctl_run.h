#pragma once
// The runner of zk3ctl's commands on a controller session, tick by tick. The owner
// calls start() once, then tick() every 50 ms and take_frames() whenever the
// port has bytes, until one returns the exit status; a test calls both by
// hand. It owns what every command shares: the output (result lines, JSON,
// the progress line), the waits and retries, the batch (CtlBatch) and the exit.

#include "ctl/commands/command.h"
#include "ctl/ctl_batch.h"
#include "ctl/ctl_options.h"
#include "ctl/results_record.h"
#include "files/frame_trace.h"
#include "link/link_session.h"
#include "session/zk3_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CtlRun : public CommandHost, private SessionListener {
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

    CtlRun(Wsc32& sio, CtlOptions options, Io io);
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
    // With --results: appends the run's record; the exit status, 4 when it could not.
    int write_results(int exit_code);

    const SensorTest& sensor_test() const { return session_.sensor_test(); }
    const ReceptionTest& reception_test() const { return session_.reception_test(); }

    // CommandHost
    const CtlOptions& options() const override { return options_; }
    Zk3Session& session() override { return session_; }
    void out(const QString& line) override;
    void err(const QString& line) override { io_.err(line); }
    bool draws_progress() const override { return static_cast<bool>(io_.progress); }
    void progress(const QString& line) override;
    void emit_json(const QJsonObject& object) override;
    void finish(int code, const QString& message = QString()) override;
    void fail(CtlReason reason, const QString& message, const QJsonObject& details = {}) override;
    bool ended() const override { return result_.has_value(); }
    bool running(const Command& command) const override { return command_.get() == &command; }
    bool live() const override { return connected_ && !result_; }
    Timestamp stamp() const override { return io_.clock(); }
    QDateTime now() const override { return io_.now(); }
    MonotonicClock monotonic() const override { return io_.monotonic; }
    void expect_answer(int usual_ticks) override { answer_ticks_left_ = answer_ticks(usual_ticks); }
    bool answer_came() override;
    int answer_ticks(int usual) const override;
    QString waited(const QString& message) const override;
    bool ask_again(const QString& why) override { return retry(why, CtlReason::NoAnswer); }

  private:
    // SessionListener: the link's news, what the running command is told by
    // the runner, and the command line's steps at the tick's points.
    void guard(const std::function<void()>& hook) override;
    void received() override { take_pending_retries(); }
    bool checked() override;
    bool tests_stepped() override;
    void tick_ends() override { show_progress(); }
    void connection_step(const ConnectionStep& step) override;
    void line_lost() override;
    void line_back() override;
    void silence_began(const QString& since) override;
    void silence_ended() override;
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override;
    // The sensor test's row of this reading is yet to be written.
    void sensor_reading(const SensorAnswer&) override { sensor_row_written_ = false; }
    void sensor_answered(const SensorAnswer& reading) override;
    bool konfig_claimed(const konfig_block_t& block) override;
    void check_result(const KonfigCheck::Outcome& outcome) override;
    void check_late(KonfigCheck::Purpose purpose) override;
    void history_failed(const QString& text) override { io_.err(text); }
    void test_line(SessionTest test, LogSide side, const QString& text) override;
    void test_row(SessionTest test, bool written) override;
    void xcode_named(const XcodeShown& shown) override { xcode_shown_ = shown; }

    // The steps of start().
    std::optional<int> run_at_once();
    std::optional<int> read_batch();
    std::optional<int> prepare_command();
    std::optional<int> check_results();
    std::optional<int> open_trace();
    std::optional<int> search();
    // The command line's own steps of the tick.
    void take_pending_retries();
    void stop_if_asked();
    void near_duration();
    void command_tick();
    void end_at_duration();
    void watch_answer_tick();
    void show_progress();

    // Between events: the command now running hears the session, those
    // retired since hear it no more.
    void heard_by_command();
    void begin() { command_->begin(); }
    void take_line(const BatchLine& line);
    void next_line();
    void begin_due();
    // An event of the run in the JSON stream: what happened, when, in words.
    void emit_event(const char* name, const QString& text, QJsonObject details = {});
    // The command ends; an error is said with its reason.
    void end(int code, const QString& message, CtlReason reason, const QJsonObject& details = {});
    // A message that ends the command: on standard error, and as JSON.
    void say_error(CtlReason reason, const QString& message, QJsonObject details = {});
    // Asks again when a retry is left: says so and returns true.
    bool retry(const QString& why, CtlReason reason, QJsonObject details = {});
    // The search or the chosen port found no controller.
    void not_found();
    void repeat_cut_command();
    void end_wait_if_over();
    void fail_cut(const QString& after = QString());
    // "Verbindung unterbrochen: <port>." for a line lost before its command's end.
    QString line_cut_text() const;
    void retry_or_fail(const QString& message);
    bool awaiting_answer() const;
    // A test's file could not be written.
    void test_failed(const QString& message);
    void end_long_run();
    bool long_run() const { return command_ && command_->long_run(); }
    std::int64_t duration_ms() const;
    bool duration_reached() const;
    QString port_text(const QString& text) const;
    QJsonValue device() const;

    CtlOptions options_;
    Io io_;
    Timestamp last_stamp_;  // the time the tests' clock gave last
    Zk3Session session_;
    LinkSession& link_;
    std::unique_ptr<FrameTrace> trace_;  // every frame, with --trace
    std::unique_ptr<Command> command_;
    // The batch's commands before, until their calls returned and they no
    // longer hear the session.
    std::vector<std::unique_ptr<Command>> retired_;
    Command* heard_ = nullptr;  // the command among the session's listeners
    std::optional<int> result_;
    bool connected_ = false;
    bool stop_requested_ = false;
    bool sensor_row_written_ = false;        // the sensor test wrote the answer's row
    std::optional<XcodeShown> xcode_shown_;  // named, its row yet to be written
    // The single answer a short command waits for.
    std::optional<int> answer_ticks_left_;
    std::int64_t progress_second_ = 0;  // the last whole second the progress line showed
    CtlBatch batch_;
    std::optional<ResultsRecord> record_;  // with --results
    bool results_refused_ = false;         // the file was refused before the run
    // --wait: since when the lost line is waited for; the cut command to repeat.
    std::optional<std::int64_t> waiting_since_;
    bool repeat_due_ = false;
    int retries_left_ = 0;
    bool search_again_ = false;
    // What the search met: a port another program holds, a port asked.
    struct SearchSeen {
        bool in_use = false;
        int probed = 0;
        int unreached = 0;  // probes of network lines that never connected
        QString why;        // the last of those, in words
        QString in_use_text;
    } search_;
    std::optional<FrameEvent> broken_answer_;
};

// An error as the one JSON object that --json prints for it.
QString ctl_error_json(const QString& message, CtlReason reason, const CtlOptions& options,
                       const QDateTime& at = QDateTime::currentDateTime());
