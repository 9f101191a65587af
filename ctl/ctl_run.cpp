#include "ctl/ctl_run.h"

#include "link/network_address.h"

#include "ctl/ctl_json.h"
#include "ctl/port_texts.h"
#include "files/file_errors.h"
#include "files/file_io.h"
#include "files/frame_trace.h"
#include "files/text_file.h"
#include "report/service_report.h"
#include "session/link_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <utility>

namespace {

bool broken(FrameEvent event) {
    return event == FrameEvent::CrcWrong || event == FrameEvent::TooShort ||
           event == FrameEvent::CutOff;
}

// "1 s", "1500 ms"
QString wait_text(int ticks) {
    const int ms = ticks * kTickMs;
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

}  // namespace

QString ctl_error_json(const QString& message, CtlReason reason, const CtlOptions& options,
                       const QDateTime& at) {
    QJsonObject o{{QStringLiteral("error"), message},
                  {QStringLiteral("exit"), reason_exit_code(reason)},
                  {QStringLiteral("reason"), QLatin1String(reason_key(reason))}};
    stamp_json(o, at,
               options.port.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(options.port),
               options.unit);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The tests' rows and the JSON objects beside them carry the same time.
CtlRun::CtlRun(Wsc32& sio, CtlOptions options, Io io)
    : options_(std::move(options)),
      io_(std::move(io)),
      session_(
          sio,
          [this] {
              last_stamp_ = io_.clock();
              return last_stamp_;
          },
          io_.monotonic, io_.now),
      link_(session_.link()),
      retries_left_(options_.retries) {
    if (!options_.history.isEmpty()) session_.use_history(KonfigHistory(options_.history));
    session_.set_site(options_.site);
    session_.set_unit(options_.unit);
    if (!options_.results.isEmpty()) {
        record_.emplace(io_.now());
        record_->command_began(0, options_.command_text);
    }
    session_.keep_claimed_konfig(true);
    session_.set_listener(this);
}

CtlRun::~CtlRun() {
    if (heard_) session_.remove_listener(&heard_->listener());
    session_.set_listener(nullptr);
}

// Kept by the command until it begins: what was typed ahead is not lost.
void CtlRun::input_line(const QString& line) {
    if (command_ && !result_) command_->input_line(line);
}

// --- Start ---

std::optional<int> CtlRun::start() {
    using Step = std::optional<int> (CtlRun::*)();
    static constexpr std::array<Step, 6> steps = {
        &CtlRun::run_at_once,      // ports, analyze, history: no controller
        &CtlRun::read_batch,       // a batch's commands, the first one taking over
        &CtlRun::prepare_command,  // the command's files
        &CtlRun::check_results,    // nothing is sent to a unit whose record cannot be kept
        &CtlRun::open_trace,       // last: a refused command leaves no trace file
        &CtlRun::search,
    };
    std::optional<int> done;
    for (const Step step : steps)
        if ((done = (this->*step)())) break;
    heard_by_command();
    return done;
}

void CtlRun::out(const QString& line) {
    if (record_) record_->output(line);
    io_.out(line);
}

int CtlRun::write_results(int exit_code) {
    if (!record_ || results_refused_) return exit_code;
    const int err = file_io::append_locked(
        options_.results, record_->line(exit_code, device(), options_.unit, io_.now()));
    if (err == 0) return exit_code;
    io_.err(
        reason_line(CtlReason::File, QStringLiteral("--results %1: %2. Der Lauf steht nicht darin.")
                                         .arg(options_.results, io_error_text(err))));
    return ctl_exit::kFile;
}

std::optional<int> CtlRun::run_at_once() {
    command_ = make_command(options_.command, *this);
    if (command_) result_ = command_->at_once();
    return result_;
}

std::optional<int> CtlRun::read_batch() {
    if (options_.command != CtlCommand::Batch) return std::nullopt;
    if (const auto refused = batch_.read(options_.file))
        return refuse(refused->exit_code, refused->message);
    take_line(batch_.line());
    return std::nullopt;
}

// The files of the command about to run.
std::optional<int> CtlRun::prepare_command() {
    if (const auto refused = command_->prepare()) return refused;
    const QString& file = options_.file;
    if (!file.isEmpty() && !QFileInfo(file).absoluteDir().exists())
        return refuse(ctl_exit::kFile, file + QStringLiteral(": ") + io_error_text(ENOTDIR) + u'.');
    return std::nullopt;
}

std::optional<int> CtlRun::check_results() {
    const QString& file = options_.results;
    if (file.isEmpty()) return std::nullopt;
    if (const auto refused = refused_target(file, true, QString())) {
        results_refused_ = true;
        // The refusal names the file itself or only the kind of file it is.
        const QString named = refused->startsWith(file) ? QStringLiteral("--results ")
                                                        : QStringLiteral("--results: ");
        return refuse(ctl_exit::kFile, named + *refused);
    }
    if (!QFileInfo(file).absoluteDir().exists()) {
        results_refused_ = true;
        return refuse(ctl_exit::kFile,
                      QStringLiteral("--results %1: %2.").arg(file, io_error_text(ENOTDIR)));
    }
    return std::nullopt;
}

// Never onto a file that the run names otherwise, however it is spelled.
std::optional<int> CtlRun::open_trace() {
    if (options_.trace.isEmpty()) return std::nullopt;
    QStringList named = batch_.active() ? batch_.files() : QStringList{options_.file};
    // The report's JSON beside its PDF.
    if (options_.command == CtlCommand::Report) named << report_json_path(options_.file);
    for (const QString& other : named) {
        if (other.isEmpty() || other == u'-' || !file_io::same_file(options_.trace, other))
            continue;
        return refuse(ctl_exit::kUsage,
                      QStringLiteral("--trace %1: Das ist dieselbe Datei wie %2; die Trace-Datei "
                                     "braucht eine eigene.")
                          .arg(options_.trace, other));
    }
    try {
        auto trace = std::make_unique<FrameTrace>(options_.trace);
        trace->on_error([this](int error_number) {
            io_.err(QStringLiteral("Trace-Datei: ") + io_error_text(error_number));
        });
        trace->on_resumed([this](std::uint64_t lost) {
            io_.err(QStringLiteral("Trace-Datei: %1 Zeilen nicht geschrieben").arg(lost));
        });
        trace_ = std::move(trace);
    } catch (const EInOutError& e) {
        return refuse(ctl_exit::kFile,
                      QStringLiteral("--trace %1: %2.").arg(options_.trace, e.message()));
    }
    return std::nullopt;
}

std::optional<int> CtlRun::search() {
    if (options_.timeout_ms) link_.set_answer_ticks(answer_ticks(0));
    session_.start(options_.port);
    // The first request goes out in the first tick: the two ticks the window
    // waits after start-up are its own.
    link_.skip_search_pause();
    return std::nullopt;
}

// --- Ticks ---

// The session runs the tick in its order; the command line's own steps
// come at its points: the retries once the frames are in, the stop and the
// duration once the check has ticked, the command's tick and the answer's
// wait once the tests have stepped, the progress line at the end.
std::optional<int> CtlRun::tick() {
    if (result_) return result_;
    session_.tick();
    begin_due();
    return result_;
}

std::optional<int> CtlRun::take_frames() {
    if (!result_) session_.take_frames();
    begin_due();
    return result_;
}

bool CtlRun::checked() {
    stop_if_asked();
    end_wait_if_over();
    if (result_) return false;
    near_duration();
    return true;
}

bool CtlRun::tests_stepped() {
    command_tick();
    end_at_duration();
    if (!result_) watch_answer_tick();
    return !result_;
}

void CtlRun::take_pending_retries() {
    if (search_again_) {
        search_again_ = false;
        session_.connect(options_.port);
    }
    if (!broken_answer_) return;
    const FrameEvent event = *broken_answer_;
    broken_answer_.reset();
    if (awaiting_answer() &&
        retry(QStringLiteral("Die Antwort kam gestört an."), CtlReason::BrokenAnswer,
              {{QStringLiteral("frame"), QLatin1String(event_key(event))}}))
        begin();
}

void CtlRun::stop_if_asked() {
    if (long_run() && (stop_requested_ || duration_reached())) end_long_run();
    if (!long_run() && stop_requested_) {
        const QString stopped = QStringLiteral("Abgebrochen.");
        if (live()) command_->end_early(CommandEnd::Stopped);
        fail(CtlReason::Interrupted, stopped);
    }
}

void CtlRun::near_duration() {
    if (options_.duration_seconds) command_->near_duration(duration_ms());
}

void CtlRun::command_tick() {
    if (live()) command_->tick();
}

void CtlRun::end_at_duration() {
    if (long_run() && duration_reached()) end_long_run();
}

void CtlRun::watch_answer_tick() {
    if (!answer_ticks_left_) return;
    if (--*answer_ticks_left_ > 0) return;
    answer_ticks_left_.reset();
    const QString message = command_->no_answer();
    if (retry(message, CtlReason::NoAnswer))
        begin();
    else
        fail(CtlReason::NoAnswer, message);
}

void CtlRun::show_progress() {
    if (result_ || !long_run() || !connected_ || command_->running_ms() / 1000 <= progress_second_)
        return;
    progress_second_ = command_->running_ms() / 1000;
    if (io_.progress) io_.progress(command_->progress_text());
}

std::int64_t CtlRun::duration_ms() const {
    return static_cast<std::int64_t>(options_.duration_seconds.value_or(0)) * 1000;
}

bool CtlRun::duration_reached() const {
    return options_.duration_seconds && connected_ && command_->running_ms() >= duration_ms();
}

void CtlRun::end_long_run() {
    if (result_) return;
    session_.stop_tests();
    if (io_.progress) io_.progress(QString());
    command_->summary();
    // A run that ends with its line lost did not run to its end.
    if (link_.line_guard().interrupted())
        fail(CtlReason::LineLost, line_cut_text());
    else
        finish(ctl_exit::kDone);
}

// --- Output, waits and retries ---

void CtlRun::progress(const QString& line) {
    if (io_.progress) io_.progress(line);
}

void CtlRun::emit_json(const QJsonObject& object) {
    QJsonObject o = object;
    batch_.tag(o);
    if (record_ && !object.contains(QStringLiteral("event"))) record_->result(object);
    stamp_json(o, io_.now(), device(), options_.unit);
    // An event of the line is no result of the command.
    if (!object.contains(QStringLiteral("event"))) batch_.printed();
    io_.out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void CtlRun::emit_event(const char* name, const QString& text, QJsonObject details) {
    if (!options_.json) return;
    details.insert(QStringLiteral("event"), QLatin1String(name));
    details.insert(QStringLiteral("time"), iso_time_text(io_.now()));
    details.insert(QStringLiteral("text"), text);
    emit_json(details);
}

void CtlRun::say_error(CtlReason reason, const QString& message, QJsonObject details) {
    if (!message.isEmpty()) io_.err(reason_line(reason, message));
    if (!options_.json) return;
    details.insert(QStringLiteral("error"), message);
    details.insert(QStringLiteral("exit"), reason_exit_code(reason));
    details.insert(QStringLiteral("reason"), QLatin1String(reason_key(reason)));
    emit_json(details);
}

void CtlRun::finish(int code, const QString& message) {
    end(code, message, reason_of_exit(code));
}

void CtlRun::fail(CtlReason reason, const QString& message, const QJsonObject& details) {
    end(reason_exit_code(reason), message, reason, details);
}

void CtlRun::end(int code, const QString& message, CtlReason reason, const QJsonObject& details) {
    if (result_) return;
    if (record_)
        record_->command_ended(code, reason, code == ctl_exit::kDone ? QString() : message);
    if (code == ctl_exit::kDone) {
        if (!message.isEmpty()) io_.err(message);
    } else if (!message.isEmpty() || batch_.owes_result()) {
        say_error(reason, message, details);
    }
    if (code == ctl_exit::kDone && batch_.has_next()) {
        next_line();
        return;
    }
    result_ = code;
}

// The next command of the batch takes over at once, so that what still
// comes for the one before finds nothing waiting; its requests go out once
// the tick or the frames in hand are done (begin_due).
void CtlRun::next_line() {
    take_line(batch_.advance());
    answer_ticks_left_.reset();
    retries_left_ = options_.retries;
    broken_answer_.reset();
}

// The batch's line becomes the command; the options of the whole batch stay.
void CtlRun::take_line(const BatchLine& batch_line) {
    const CtlOptions& line = batch_line.options;
    if (record_) record_->command_began(batch_line.number, batch_line.text);
    options_.command = line.command;
    options_.file = line.file;
    options_.verify = line.verify;
    options_.force = line.force;
    // A line's own site, or the batch's.
    session_.set_site(line.site.isEmpty() ? options_.site : line.site);
    if (command_) retired_.push_back(std::move(command_));
    command_ = make_command(options_.command, *this);
}

void CtlRun::begin_due() {
    heard_by_command();
    if (std::exchange(repeat_due_, false) && !result_) repeat_cut_command();
    while (!result_ && batch_.take_due()) {
        if (!prepare_command()) begin();
    }
    heard_by_command();
}

void CtlRun::heard_by_command() {
    if (heard_ != command_.get()) {
        if (heard_) session_.remove_listener(&heard_->listener());
        heard_ = command_.get();
        if (heard_) session_.add_listener(&heard_->listener());
    }
    retired_.clear();
}

bool CtlRun::answer_came() {
    if (!answer_ticks_left_ || result_) return false;
    answer_ticks_left_.reset();
    return true;
}

int CtlRun::answer_ticks(int usual) const {
    return options_.timeout_ms ? timeout_ticks(*options_.timeout_ms) : usual;
}

QString CtlRun::waited(const QString& message) const {
    if (!options_.timeout_ms) return message;
    static const QRegularExpression documented(QStringLiteral("innerhalb von \\d+ s"));
    QString out = message;
    return out.replace(documented, QStringLiteral("innerhalb von ") + wait_text(answer_ticks(0)));
}

bool CtlRun::retry(const QString& why, CtlReason reason, QJsonObject details) {
    if (retries_left_ <= 0 || result_) return false;
    const int attempt = options_.retries - --retries_left_;
    const QString text =
        QStringLiteral("Wiederholung %1 von %2: %3").arg(attempt).arg(options_.retries).arg(why);
    io_.err(text);
    details.insert(QStringLiteral("attempt"), attempt);
    details.insert(QStringLiteral("retries"), options_.retries);
    details.insert(QStringLiteral("reason"), QLatin1String(reason_key(reason)));
    emit_event("retry", text, details);
    return true;
}

void CtlRun::retry_or_fail(const QString& message) {
    if (retry(message, CtlReason::NoAnswer))
        begin();
    else
        fail(CtlReason::NoAnswer, message);
}

bool CtlRun::awaiting_answer() const {
    return live() && (answer_ticks_left_ || session_.check().waiting());
}

// --- The link's news ---

void CtlRun::connection_step(const ConnectionStep& step) {
    const bool chosen = !options_.port.isEmpty();
    if (step.failed_port) {
        // A network line that was never reached says why; its probe asked nobody.
        const QString why = line_fault_text(link_, *step.failed_port, step.fault);
        if (!why.isEmpty()) {
            ++search_.unreached;
            search_.why = why;
        }
        if (!chosen)
            io_.err(why.isEmpty() ? no_zk3_on_port_text(port_name(link_, *step.failed_port)) : why);
    }
    for (const std::int32_t port : step.ports_in_use) {
        search_.in_use = true;
        search_.in_use_text = port_in_use_text(link_, port);
        if (!chosen) io_.err(search_.in_use_text);
    }
    switch (step.kind) {
        case ConnectionStep::Kind::Connected:
            connected_ = true;
            begin();
            break;
        case ConnectionStep::Kind::NoPort:
            not_found();
            break;
        case ConnectionStep::Kind::OpenFailed:
            fail(CtlReason::NoPort,
                 chosen ? device_not_opened_text(options_.port) : port_not_opened_text());
            break;
        case ConnectionStep::Kind::Probing:
            ++search_.probed;
            break;
        case ConnectionStep::Kind::Waiting:
            break;
    }
}

// A busy port is told apart from a silent one, and both from no port at all.
void CtlRun::not_found() {
    const CtlReason reason = search_.in_use                       ? CtlReason::PortInUse
                             : search_.probed > search_.unreached ? CtlReason::NoController
                                                                  : CtlReason::NoPort;
    QString text = no_controller_text();
    // A network address says what its server or the network said.
    if (is_network_name(options_.port) && reason != CtlReason::NoController)
        text = reason == CtlReason::PortInUse ? search_.in_use_text
               : search_.why.isEmpty()        ? device_not_opened_text(options_.port)
                                              : search_.why;
    else if (!options_.port.isEmpty())
        text = reason == CtlReason::PortInUse      ? device_in_use_text(options_.port)
               : reason == CtlReason::NoController ? no_zk3_on_device_text(options_.port)
                                                   : device_not_opened_text(options_.port);
    search_ = {};
    if (retry(text, CtlReason::NotFound))
        search_again_ = true;
    else
        fail(reason, text);
}

// The device as given; in the search the one found, and null before.
QJsonValue CtlRun::device() const {
    if (!options_.port.isEmpty()) return options_.port;
    if (!connected_) return QJsonValue::Null;
    const QString path = link_.port_path(link_.port_nr());
    return path.isEmpty() ? QJsonValue(com_name(link_.port_nr())) : QJsonValue(path);
}

QString CtlRun::port_text(const QString& text) const {
    return port_event_text(link_, text, io_.clock());
}

// A short command ends with the line, unless --wait gives the adapter time
// to come back; a long run waits anyway.
void CtlRun::line_lost() {
    const QString text = line_lost_text(link_, io_.clock());
    const QString why = line_fault_text(link_, link_.port_nr(), link_.line_fault());
    if (!why.isEmpty()) io_.err(why);
    if (!long_run() && options_.wait_seconds == 0) {
        fail_cut();
        return;
    }
    io_.err(text);
    if (record_) record_->event("line_lost", io_.now());
    emit_event("line_lost", text);
    if (long_run()) return;
    waiting_since_ = io_.monotonic();
    answer_ticks_left_.reset();
    broken_answer_.reset();
}

void CtlRun::line_back() {
    const QString text = line_back_text(link_, io_.clock());
    io_.err(text);
    if (record_) record_->event("line_back", io_.now());
    emit_event("line_back", text);
    if (!waiting_since_) return;
    waiting_since_.reset();
    repeat_due_ = true;
}

// The cut command again, from its start: a batch from the line that was cut;
// a send is checked, since nobody knows what reached the unit.
void CtlRun::repeat_cut_command() {
    if (batch_.active()) {
        take_line(batch_.line());
    } else {
        retired_.push_back(std::move(command_));
        command_ = make_command(options_.command, *this);
        if (record_) record_->command_began(0, options_.command_text);
    }
    if (options_.command == CtlCommand::SendKonfig) options_.verify = true;
    if (!prepare_command()) begin();
}

// --wait ran out: the line did not come back in time.
void CtlRun::end_wait_if_over() {
    if (!waiting_since_ || result_) return;
    if (io_.monotonic() - *waiting_since_ < std::int64_t{options_.wait_seconds} * 1000) return;
    fail_cut(QStringLiteral(" Nicht innerhalb von %1 s wieder da.").arg(options_.wait_seconds));
}

// What is known when the line went during a command: the device, and what
// the command had done (send-konfig: whether the block reached the unit).
QString CtlRun::line_cut_text() const {
    const QString where =
        options_.port.isEmpty() ? port_name(link_, link_.port_nr()) : device_label(options_.port);
    return QStringLiteral("Verbindung unterbrochen: ") + where + u'.';
}

void CtlRun::fail_cut(const QString& after) {
    if (command_ && !result_) command_->end_early(CommandEnd::LineLost);
    QString message = line_cut_text() + after;
    QJsonObject details;
    if (command_) {
        if (const auto cut = command_->cut()) {
            message += u' ' + cut->text;
            details.insert(QStringLiteral("konfig"), cut->konfig);
            if (record_) record_->set_konfig(cut->konfig);
        }
    }
    fail(CtlReason::LineLost, message, details);
}

// Said on standard error; with --json also an event on standard output.
void CtlRun::silence_began(const QString& since) {
    io_.err(port_text(QStringLiteral("Keine Antwort seit ") + since + QStringLiteral(": ")));
    if (options_.json)
        emit_json({{QStringLiteral("event"), QStringLiteral("silent")},
                   {QStringLiteral("since"), since},
                   {QStringLiteral("time"), io_.now().toString(Qt::ISODate)}});
}

void CtlRun::silence_ended() {
    io_.err(port_text(QStringLiteral("ZK3 antwortet wieder: ")));
    if (options_.json)
        emit_json({{QStringLiteral("event"), QStringLiteral("answering")},
                   {QStringLiteral("time"), io_.now().toString(Qt::ISODate)}});
}

void CtlRun::frame(FrameEvent event, std::span<const std::uint8_t> bytes) {
    if (trace_) trace_->record(event, bytes);
    if (broken(event) && awaiting_answer()) broken_answer_ = event;
}

// --- What the controller said ---

// A conversion error ends the hook and is said; a test's file that fails
// ends the test.
void CtlRun::guard(const std::function<void()>& hook) {
    try {
        hook();
    } catch (const EConvertError& e) {
        io_.err(e.message() + u'.');
    } catch (const EInOutError& e) {
        test_failed(file_failure_text(options_.file, e));
    }
}

void CtlRun::sensor_answered(const SensorAnswer& reading) {
    if (reading.test_row && sensor_row_written_ && !result_)
        command_->test_row(reading.view, last_stamp_);
}

void CtlRun::test_line(SessionTest test, LogSide side, const QString& text) {
    if (test == SessionTest::Reception && side == LogSide::Received && !options_.json)
        io_.out(text);
}

void CtlRun::test_row(SessionTest test, bool written) {
    if (test == SessionTest::Sensor) {
        sensor_row_written_ = written;
        return;
    }
    const std::optional<XcodeShown> shown = std::exchange(xcode_shown_, std::nullopt);
    if (shown && !result_) command_->xcode_named(*shown, last_stamp_);
}

void CtlRun::test_failed(const QString& message) {
    say_error(CtlReason::File, message);
    end_long_run();
    result_ = ctl_exit::kFile;
}

bool CtlRun::konfig_claimed(const konfig_block_t& block) {
    return live() && command_->konfig_offered(block);
}

void CtlRun::check_result(const KonfigCheck::Outcome& outcome) {
    // A check cut by the lost line is asked again once it is back.
    if (result_ || waiting_since_) return;
    if (outcome.answered) {
        command_->check_result(outcome);
        return;
    }
    retry_or_fail(waited(konfig_unanswered_text(outcome)));
}

void CtlRun::check_late(KonfigCheck::Purpose purpose) {
    io_.err(konfig_late_notice(purpose, io_.clock().time));
}
