/*
 * Runs the two endurance tests and keeps their figures. The sensor test sends requests at the pace
 * set by tick_step() and writes a row for each answer its AnswerWatch accepts; the reception test
 * asks for the configuration once and then writes a row for each X-code handed to it. Both write
 * through CsvRows, which counts lost rows and limits how often a failure is raised. stop() files a
 * summary in past_, and runs() adds the run still under way.
 */
#include "diag/endurance_test.h"

#include "config/str_to_int.h"
#include "diag/request_texts.h"
#include "files/file_errors.h"
#include "files/text_file.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// A file deleted during the run comes back whole: header and row in one
// write. Anything else in its place (a folder) fails as an append does.
void append_row(const QString& path, const QString& header, const QString& row) {
    if (QFileInfo::exists(path))
        append_text_line(path, row);
    else
        create_text_file(path, header + QStringLiteral("\r\n") + row);
}

}  // namespace

// An existing file is kept, and new rows go after what it holds. The members change only once the
// file is there, so a failure here leaves the path and counts of the run before.
void CsvRows::open(const QString& path, const QString& header) {
    refuse_special_file(path);
    if (!file_exists(path)) create_text_file(path, header);
    path_ = path;
    header_ = header;
    written_ = 0;
    not_written_ = 0;
    failing_ = false;
}

// The row is counted as lost before the exception goes on. If three rows in a row fail, the first
// raises and the other two return false, with not_written_ at 3. A row that succeeds clears
// failing_, so the next failure raises again.
bool CsvRows::append(const QString& row) {
    try {
        append_row(path_, header_, row);
    } catch (const EInOutError&) {
        ++not_written_;
        if (failing_) return false;
        failing_ = true;
        throw;
    }
    ++written_;
    failing_ = false;
    return true;
}

SensorTest::SensorTest(std::function<void()> send_request, LogLine log_senden, LogLine log_empfang,
                       Clock clock, MonotonicClock monotonic)
    : send_request_(std::move(send_request)),
      log_senden_(std::move(log_senden)),
      log_empfang_(std::move(log_empfang)),
      clock_(std::move(clock)),
      run_time_(std::move(monotonic)) {}

std::optional<QString> SensorTest::check_interval(const QString& text) {
    // Text that is no number ends up as -1 too, so one range check refuses both cases.
    int seconds = -1;
    try {
        seconds = StrToInt(text);
    } catch (const EConvertError&) {
        seconds = -1;
    }
    if (seconds < 0 || seconds > kMaxIntervalSeconds)
        return QStringLiteral(
            "Das Abfrageintervall muss eine ganze Zahl von 0 bis 3276 Sekunden sein!!");
    return std::nullopt;
}

void SensorTest::start(const QString& log_file, int interval_seconds) {
    // pace_ticks_ has 16 bits: at 20 ticks a second 3276 s gives 65520, which fits, while 3277 s
    // would give 65540 and wrap to 4.
    if (interval_seconds < 0 || interval_seconds > kMaxIntervalSeconds)
        throw std::invalid_argument("interval outside 0..3276 s");
    // May raise, so it comes before anything of the run is changed.
    rows_.open(log_file, sensor_csv_header());
    running_ = true;
    interval_ticks_ = interval_seconds * kTicksPerSecond;
    run_time_.start();
    requests_sent_ = 0;
    requests_not_sent_ = 0;
    watch_.reset();
    // The first request goes out at once, not after one interval.
    send();
}

void SensorTest::stop() {
    // The guard keeps a second stop from filing the same run twice. The clock stops and the
    // waiting request is given up before summary() reads them, so the filed figures are final.
    if (running_) {
        run_time_.stop();
        watch_.give_up();
        past_.push_back(summary());
    }
    running_ = false;
}

namespace {

// What both tests count alike; requests and answers are each test's own.
RunSummary run_summary(const QString& test, const CsvRows& rows, const Timestamp& started,
                       std::uint64_t ticks, const AnswerWatch& watch) {
    RunSummary r;
    r.test = test;
    r.file = rows.path();
    r.started = started;
    r.ticks = ticks;
    r.requests = watch.requests();
    r.answers = watch.answers();
    r.missed = watch.missed();
    r.rows = rows.written();
    r.rows_lost = rows.not_written();
    return r;
}

// past is taken by value, so the current run is added to a copy and the stored list keeps finished
// runs only.
std::vector<RunSummary> with_current(std::vector<RunSummary> past, bool running,
                                     const RunSummary& current) {
    if (running) past.push_back(current);
    return past;
}

}  // namespace

RunSummary SensorTest::summary() const {
    return run_summary(QStringLiteral("Dauertest"), rows_, started_, running_ms() / kTickMs,
                       watch_);
}

std::vector<RunSummary> SensorTest::runs() const {
    return with_current(past_, running_, summary());
}

// The pace is counted down and a hold used up even while the test is off, so neither lingers into
// a later run. A held request leaves the pace at 0 and therefore goes out on the next tick. An
// interval of 2 s sets 40 ticks, and the 40th step sends; an interval of 0 sends on each tick that
// is not held.
void SensorTest::tick_step() {
    if (pace_ticks_ != 0) --pace_ticks_;
    const bool held = std::exchange(hold_due_, false);
    if (!running_) return;
    watch_.tick();
    if (pace_ticks_ == 0 && !held) send();
}

void SensorTest::send() {
    // Set before the line is checked, so a request skipped during an interruption waits a whole
    // interval and is not tried, and counted, again on each tick.
    pace_ticks_ = static_cast<std::uint16_t>(interval_ticks_);
    if (interrupted_ && interrupted_()) {
        ++requests_not_sent_;
        return;
    }
    send_request_();
    const Timestamp now = clock_();
    // The run's start is its first request's time: no extra look at the clock.
    if (requests_sent_ == 0) started_ = now;
    count_request();
    log_senden_(
        stamped(request_text(LinkFigures::RequestKind::SensorStatus) + QStringLiteral(": "), now));
}

void SensorTest::count_request() {
    ++requests_sent_;
    watch_.sent();
}

bool SensorTest::log_answer(const SensorView& view) {
    // The watch is asked only while running, and asking it also settles the waiting request.
    if (!running_ || !watch_.answered()) return false;
    const Timestamp when = clock_();
    // Without a row there is no log line, yet the answer still counts as accepted and the result
    // is true.
    if (rows_.append(sensor_csv_row(view, when)))
        log_empfang_(stamped(QStringLiteral("tele_send_sensorstatus empfangen: "), when));
    return true;
}

ReceptionTest::ReceptionTest(std::function<void()> send_request, LogLine log_senden,
                             LogLine log_empfang, Clock clock,
                             std::function<void(const XcodeShown&)> show, MonotonicClock monotonic)
    : send_request_(std::move(send_request)),
      log_senden_(std::move(log_senden)),
      log_empfang_(std::move(log_empfang)),
      clock_(std::move(clock)),
      show_(std::move(show)),
      run_time_(std::move(monotonic)) {}

void ReceptionTest::start(const QString& log_file) {
    rows_.open(log_file, xcode_csv_header());
    running_ = true;
    // Cleared because this test does not read the clock at its start; the owner passes the time
    // with note_started() after start().
    started_ = {};
    run_time_.start();
    codes_received_ = 0;
    counts_.clear();
    konfig_answer_.reset();
    konfig_answer_.sent();
    send_request_();
    log_senden_(request_text(LinkFigures::RequestKind::ReadKonfig));
}

void ReceptionTest::stop() {
    if (running_) {
        run_time_.stop();
        past_.push_back(summary());
    }
    running_ = false;
}

RunSummary ReceptionTest::summary() const {
    RunSummary r = run_summary(QStringLiteral("Empfangsdauertest"), rows_, started_,
                               running_ms() / kTickMs, konfig_answer_);
    r.codes = codes_received_;
    // One numbering covers kinds and rows together; lines that are 0 are left out of the summary.
    for (int line = 0; line < XcodeCounts::kKinds + XcodeCounts::kRows; ++line)
        if (counts_.count(line) != 0)
            r.counts.emplace_back(XcodeCounts::line_name(line), counts_.count(line));
    return r;
}

std::vector<RunSummary> ReceptionTest::runs() const {
    return with_current(past_, running_, summary());
}

std::optional<XcodeShown> ReceptionTest::hook_xcode(const T_tele_xcode& record,
                                                    const sensor_codes_t& sensor_codes) {
    if (!running_) return std::nullopt;
    const XcodeShown shown = make_xcode_shown(record, sensor_codes);
    const Timestamp when = clock_();
    // Shown and logged first, so a code whose row cannot be written is
    // still on the page and on record in the pane.
    if (show_) show_(shown);
    ++codes_received_;
    counts_.add(shown, when);
    log_empfang_(xcode_log_line(shown, when));
    // Last, since it may raise. The code is already counted by then, so codes_received_ covers
    // written and lost rows alike.
    rows_.append(xcode_csv_row(shown, when));
    return shown;
}
