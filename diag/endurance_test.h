#pragma once
// The two endurance tests without their widgets: the continuous sensor test,
// paced by the main tick, and the reception endurance test, driven by the
// X-codes that arrive. Both log to CSV files of their own; a file that
// cannot be written raises EInOutError. Their run times come from a clock
// that only goes forward, not from the ticks, which stop with the program.

#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "diag/xcode_counts.h"
#include "files/file_errors.h"
#include "link/answer_watch.h"
#include "link/konvert.h"
#include "link/monotonic.h"
#include "link/telegramme.h"
#include "link/timers.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using LogLine = std::function<void(const QString&)>;

// The rows of one test's CSV file. A row that cannot be written is counted;
// only the first failure of a run of them raises EInOutError, so a full disk
// shows one box, not one per row, until a row is written again.
class CsvRows {
  public:
    // Writes the header into a new file; raises EInOutError when it cannot.
    void open(const QString& path, const QString& header);
    // True when the row is in the file.
    bool append(const QString& row);

    const QString& path() const { return path_; }
    std::uint64_t written() const { return written_; }
    std::uint64_t not_written() const { return not_written_; }
    // The last row could not be written.
    bool failing() const { return failing_; }

  private:
    QString path_;
    QString header_;
    std::uint64_t written_ = 0;
    std::uint64_t not_written_ = 0;
    bool failing_ = false;
};

// What one run of an endurance test did, for the service report.
struct RunSummary {
    QString test;  // "Dauertest", "Empfangsdauertest"
    QString file;
    Timestamp started;
    std::uint64_t ticks = 0;
    std::uint64_t requests = 0;
    std::uint64_t answers = 0;
    std::uint64_t missed = 0;
    std::uint64_t rows = 0;
    std::uint64_t rows_lost = 0;
    std::uint64_t codes = 0;  // X-codes received (reception test)
    // The X-code counts by kind and row that are not 0: name and count.
    std::vector<std::pair<QString, std::uint64_t>> counts;
};

// How long a run has gone: from its start to now, or to its stop.
class RunTimer {
  public:
    explicit RunTimer(MonotonicClock clock) : clock_(std::move(clock)) {}
    void start() {
        started_ = clock_();
        stopped_.reset();
    }
    void stop() {
        if (!stopped_) stopped_ = clock_();
    }
    std::int64_t ms() const {
        if (!started_) return 0;
        return std::max<std::int64_t>(0, stopped_.value_or(clock_()) - *started_);
    }

  private:
    MonotonicClock clock_;
    std::optional<std::int64_t> started_;
    std::optional<std::int64_t> stopped_;
};

class SensorTest {
  public:
    static constexpr int kMaxIntervalSeconds = 3276;  // 65520 ticks fill the pacing counter

    // send_request sends tele_get_sensorstatus.
    SensorTest(std::function<void()> send_request, LogLine log_senden, LogLine log_empfang,
               Clock clock, MonotonicClock monotonic = steady_ms);

    // The message to show when text is no usable interval, nothing when it is.
    static std::optional<QString> check_interval(const QString& text);

    // Writes the header into a new file first; when that fails the test stays
    // off. interval_seconds must have passed check_interval.
    void start(const QString& log_file, int interval_seconds);
    // A request still waiting counts as missed.
    void stop();
    // While this says the line is interrupted, a request due is not written
    // and not logged, only counted as not sent; the pace goes on.
    void hold_while(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }
    // Once per main tick: counts the pace down, and sends when it is due.
    void tick_step();
    // The request due in this tick's step waits for the next tick.
    void hold_due_request() { hold_due_ = true; }
    // A port opened by the search: the next request is due at once.
    void restart_pace() { pace_ticks_ = 0; }
    // Ticks until the next request is due; counted on after a stop.
    int pace_ticks() const { return pace_ticks_; }
    // A request for the sensor status sent by hand while running: counted
    // with the test's, so its answer is one of the rows.
    void count_request();
    // One answer while running: the row into the file, then the log line.
    // A row that cannot be written is lost and counted, the test goes on;
    // the first of a run of failures raises EInOutError. A file that went
    // away is created again with its header. Returns false, writing
    // nothing, for an answer that no request of the run is waiting for.
    bool log_answer(const SensorView& view);

    bool running() const { return running_; }
    QString log_file() const { return rows_.path(); }
    const CsvRows& rows() const { return rows_; }

    // Figures of the current or last run, counted from its start.
    std::int64_t running_ms() const { return run_time_.ms(); }
    // requests_sent = answers_in_time + answers_late + answers_missed (and
    // one waiting while running); rows = answers in time and late.
    std::uint64_t requests_sent() const { return requests_sent_; }
    std::uint64_t rows_written() const { return rows_.written(); }
    std::uint64_t answers_in_time() const { return watch_.in_time(); }
    // Answers that came after their request was counted as missed.
    std::uint64_t answers_late() const { return watch_.late(); }
    // Requests of the run left without an answer within a second or before
    // the next one went out, and not answered since; corrupted answers never
    // arrive, so they count.
    std::uint64_t answers_missed() const { return watch_.missed(); }
    // Every run since the program started, the one under way last.
    std::vector<RunSummary> runs() const;
    // Requests that were due while the line was interrupted.
    std::uint64_t requests_not_sent() const { return requests_not_sent_; }

  private:
    void send();
    RunSummary summary() const;

    std::function<void()> send_request_;
    LogLine log_senden_;
    LogLine log_empfang_;
    Clock clock_;
    bool running_ = false;
    CsvRows rows_;
    int interval_ticks_ = 0;
    std::uint16_t pace_ticks_ = 0;
    bool hold_due_ = false;
    RunTimer run_time_;
    std::uint64_t requests_sent_ = 0;
    std::uint64_t requests_not_sent_ = 0;
    std::function<bool()> interrupted_;
    AnswerWatch watch_;
    Timestamp started_;
    std::vector<RunSummary> past_;
};

class ReceptionTest {
  public:
    // send_request sends tele_get_konfig_ZK3.
    // show puts a code on the page; it runs before the code is logged, so a
    // code whose row cannot be written is still shown.
    ReceptionTest(std::function<void()> send_request, LogLine log_senden, LogLine log_empfang,
                  Clock clock, std::function<void(const XcodeShown&)> show = {},
                  MonotonicClock monotonic = steady_ms);

    // Writes the header into a new file first; when that fails the test stays off.
    void start(const QString& log_file);
    void stop();
    // Once per main tick: the wait for the configuration asked for.
    void tick_step() {
        if (running_) konfig_answer_.tick();
    }
    // When the run started, as its owner's clock said.
    void note_started(const Timestamp& when) { started_ = when; }
    // The configuration it asked for at its start has arrived.
    void konfig_received() {
        if (running_) konfig_answer_.answered();
    }

    // Nothing while off. Otherwise logs the code in MemoEmpfang, appends its
    // row and returns what the page shows. When the row cannot be written the
    // log line has already been written; the first of a run of failures
    // raises EInOutError. A file that went away is created again with its
    // header.
    std::optional<XcodeShown> hook_xcode(const T_tele_xcode& record,
                                         const sensor_codes_t& sensor_codes);

    bool running() const { return running_; }
    QString log_file() const { return rows_.path(); }
    const CsvRows& rows() const { return rows_; }

    // Figures of the current or last run, counted from its start.
    std::int64_t running_ms() const { return run_time_.ms(); }
    std::uint64_t codes_received() const { return codes_received_; }
    std::uint64_t rows_written() const { return rows_.written(); }
    XcodeCounts& counts() { return counts_; }
    // Its request for the configuration, when left without an answer.
    std::uint64_t answers_missed() const { return konfig_answer_.missed(); }
    // Every run since the program started, the one under way last.
    std::vector<RunSummary> runs() const;

  private:
    RunSummary summary() const;

    std::function<void()> send_request_;
    LogLine log_senden_;
    LogLine log_empfang_;
    Clock clock_;
    std::function<void(const XcodeShown&)> show_;
    bool running_ = false;
    CsvRows rows_;
    RunTimer run_time_;
    std::uint64_t codes_received_ = 0;
    XcodeCounts counts_;
    AnswerWatch konfig_answer_;
    Timestamp started_;
    std::vector<RunSummary> past_;
};
