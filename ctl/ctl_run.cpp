#include "ctl/ctl_run.h"

#include "config/konfig_compare.h"
#include "ctl/ctl_analyze.h"
#include "ctl/ctl_history.h"
#include "ctl/ctl_report.h"
#include "ctl/ctl_sensor_check.h"
#include "diag/run_figures.h"
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/file_io.h"
#include "files/frame_trace.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "link/port_entry.h"
#include "link/wsc32.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cerrno>

namespace {

const QString kNoAnswer = QStringLiteral("Das ZK3 hat nicht innerhalb von 1 s geantwortet.");
const QString kKonfigNotRead = QStringLiteral(
    "Das ZK3 hat seine Konfiguration nicht innerhalb von 2 s gesendet. Es wurde nichts "
    "gespeichert.");

QJsonValue number_or_text(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? QJsonValue(n) : QJsonValue(text);
}

// The file's values that sending does not carry, beside the command's result.
QJsonObject with_not_carried(QJsonObject o, const std::vector<KonfigDifference>& not_carried) {
    if (not_carried.empty()) return o;
    QJsonArray list;
    for (const KonfigDifference& d : not_carried)
        list.append(QJsonObject{{QStringLiteral("control"), d.control},
                                {QStringLiteral("meaning"), d.meaning},
                                {QStringLiteral("file_value"), number_or_text(d.controller_value)},
                                {QStringLiteral("sent_value"), number_or_text(d.page_value)}});
    o.insert(QStringLiteral("not_carried"), list);
    return o;
}

QString iso_date(const Timestamp& when) {
    return when.day.toString(Qt::ISODate);
}

QJsonObject sensor_json(const SensorView& view, const Timestamp& when) {
    QJsonObject o{{QStringLiteral("date"), iso_date(when)},
                  {QStringLiteral("time"), when.time},
                  {QStringLiteral("wind_direction"), view.WR},
                  {QStringLiteral("wind_speed"), number_or_text(view.Windspeed)}};
    for (int z = 0; z < kKonfigZones; ++z)
        o.insert(QStringLiteral("sun_") + row_abbreviation(z).toLower(),
                 number_or_text(view.SO[static_cast<std::size_t>(z)]));
    static const std::array<const char*, 5> reports = {"rain", "service_north", "service_east",
                                                       "service_south", "service_west"};
    for (std::size_t i = 0; i < reports.size(); ++i)
        o.insert(QLatin1String(reports[i]), view.Meldung[i] == QStringLiteral("Ja"));
    return o;
}

const char* event_key(FrameEvent event) {
    switch (event) {
        case FrameEvent::Sent:
            return "sent";
        case FrameEvent::Received:
            return "received";
        case FrameEvent::CrcWrong:
            return "crc_wrong";
        case FrameEvent::TooShort:
            return "too_short";
        case FrameEvent::CutOff:
            return "cut_off";
        case FrameEvent::Skipped:
            break;
    }
    return "skipped";
}

// Why FILE may not be written; nothing when it may. Only a free name or a
// regular file is ever written, and an existing one only when asked.
std::optional<QString> refused_target(const QString& file, bool may_use_existing,
                                      const QString& refusal) {
    try {
        refuse_all_but_a_file(file);
    } catch (const EInOutError& e) {
        return file_failure_text(file, e);
    }
    if (!may_use_existing && file_exists(file)) return file + QStringLiteral(": ") + refusal;
    return std::nullopt;
}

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

QString ctl_error_json(const QString& message, int exit_code) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), message},
                                                       {QStringLiteral("exit"), exit_code}})
                                 .toJson(QJsonDocument::Compact));
}

CtlRun::CtlRun(LinkSession& link, CtlOptions options, Io io)
    : link_(link),
      options_(std::move(options)),
      io_(std::move(io)),
      retries_left_(options_.retries) {
    if (!options_.history.isEmpty()) history_ = KonfigHistory(options_.history);
    const Clock clock = [this] {
        last_stamp_ = io_.clock();
        return last_stamp_;
    };
    const LogLine nowhere = [](const QString&) {};
    const LogLine received = [this](const QString& line) {
        if (!options_.json) io_.out(line);
    };
    sensor_test_ = std::make_unique<SensorDauertest>(
        [this] { link_.sender().tele_get_sensorstatus(); }, nowhere, nowhere, clock, io_.monotonic);
    sensor_test_->hold_while([this] { return link_.line_guard().interrupted(); });
    reception_test_ = std::make_unique<EmpfangsDauertest>(
        [this] { link_.sender().tele_get_konfig_ZK3(); }, nowhere, received, clock,
        std::function<void(const XcodeShown&)>(), io_.monotonic);
    link_.set_listener(this);
    link_.set_clock(io_.clock);
    const CtlPartHost host{
        .link = link_,
        .json = options_.json,
        .out = [this](const QString& line) { io_.out(line); },
        .err = [this](const QString& line) { io_.err(line); },
        .progress = io_.progress,
        .emit_json = [this](const QJsonObject& o) { emit_json(o); },
        .finish = [this](int code, const QString& message) { finish(code, message); },
        .clock = io_.clock,
    };
    if (options_.command == CtlCommand::SensorCheck)
        part_ = std::make_unique<CtlSensorCheck>(host);
    else if (options_.command == CtlCommand::Report)
        part_ = std::make_unique<CtlReport>(
            host, options_.file, ReportFields{options_.technician, options_.site, options_.note});
}

void CtlRun::input_line(const QString& line) {
    if (part_ && connected_ && !result_) part_->input_line(line);
}

CtlRun::~CtlRun() {
    link_.set_listener(nullptr);
}

bool CtlRun::long_run() const {
    return options_.command == CtlCommand::SensorTest ||
           options_.command == CtlCommand::ReceptionTest || options_.command == CtlCommand::Monitor;
}

void CtlRun::emit_json(const QJsonObject& object) {
    QJsonObject o = object;
    if (!batch_.empty()) {
        const BatchLine& line = batch_[batch_at_];
        o.insert(QStringLiteral("line"), line.number);
        o.insert(QStringLiteral("command"), line.text);
    }
    // An event of the line is no result of the command.
    if (!object.contains(QStringLiteral("event"))) emitted_ = true;
    io_.out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void CtlRun::emit_event(const char* name, const QString& text, QJsonObject details) {
    if (!options_.json) return;
    details.insert(QStringLiteral("event"), QLatin1String(name));
    details.insert(QStringLiteral("time"), iso_time_text(io_.now()));
    details.insert(QStringLiteral("text"), text);
    emit_json(details);
}

void CtlRun::say_error(int code, const QString& message) {
    if (!message.isEmpty()) io_.err(message);
    if (options_.json)
        emit_json({{QStringLiteral("error"), message}, {QStringLiteral("exit"), code}});
}

void CtlRun::finish(int code, const QString& message) {
    if (result_) return;
    if (code == ctl_exit::kDone) {
        if (!message.isEmpty()) io_.err(message);
    } else if (!message.isEmpty() || (!batch_.empty() && !emitted_)) {
        say_error(code, message);
    }
    if (code == ctl_exit::kDone && batch_at_ + 1 < batch_.size()) {
        next_line();
        return;
    }
    result_ = code;
}

// The next command of the batch takes over at once, so that what still
// comes for the one before finds nothing waiting; its requests go out once
// the tick or the frames in hand are done (begin_due).
void CtlRun::next_line() {
    take_line(++batch_at_);
    answer_ticks_left_.reset();
    acknowledged_ = false;
    verified_.reset();
    emitted_ = false;
    retries_left_ = options_.retries;
    broken_answer_.reset();
    konfig_fault_.reset();
    next_due_ = true;
}

// The batch's line `at` becomes the command; the options of the whole batch stay.
void CtlRun::take_line(std::size_t at) {
    batch_at_ = at;
    const CtlOptions& line = batch_[at].options;
    options_.command = line.command;
    options_.file = line.file;
    options_.verify = line.verify;
    options_.force = line.force;
}

void CtlRun::begin_due() {
    while (next_due_ && !result_) {
        next_due_ = false;
        if (!prepare_command()) begin();
    }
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

bool CtlRun::retry(const QString& why, const char* reason, QJsonObject details) {
    if (retries_left_ <= 0 || result_) return false;
    const int attempt = options_.retries - --retries_left_;
    const QString text =
        QStringLiteral("Wiederholung %1 von %2: %3").arg(attempt).arg(options_.retries).arg(why);
    io_.err(text);
    details.insert(QStringLiteral("attempt"), attempt);
    details.insert(QStringLiteral("retries"), options_.retries);
    details.insert(QStringLiteral("reason"), QLatin1String(reason));
    emit_event("retry", text, details);
    return true;
}

bool CtlRun::awaiting_answer() const {
    return connected_ && !result_ && (answer_ticks_left_ || konfig_check_.waiting());
}

// Asked from inside the link's calls; done between them.
void CtlRun::take_pending_retries() {
    if (search_again_) {
        search_again_ = false;
        link_.connect(options_.port);
    }
    if (!broken_answer_) return;
    const FrameEvent event = *broken_answer_;
    broken_answer_.reset();
    if (awaiting_answer() && retry(QStringLiteral("Die Antwort kam gestört an."), "broken_answer",
                                   {{QStringLiteral("frame"), QLatin1String(event_key(event))}}))
        begin();
}

QString CtlRun::stamped(const QString& text) const {
    const Timestamp when = io_.clock();
    return text + when.date + QStringLiteral(": Uhrzeit = ") + when.time;
}

// --- Start ---

std::optional<int> CtlRun::start() {
    if (options_.command == CtlCommand::Analyze) {
        result_ = run_analyze(options_.file, options_.json, io_.out, io_.err);
        return result_;
    }
    if (options_.command == CtlCommand::History) {
        result_ = run_history_list(
            options_.history.isEmpty() ? window_history_folder() : options_.history, options_.json,
            io_.out);
        return result_;
    }
    if (options_.command == CtlCommand::Ports) {
        for (const PortInfo& port : link_.list_ports()) {
            if (port.port < 0) continue;
            if (options_.json)
                emit_json({{QStringLiteral("port"), port.port},
                           {QStringLiteral("name"), com_name(port.port)},
                           {QStringLiteral("path"), port.path},
                           {QStringLiteral("description"), port.description},
                           {QStringLiteral("manufacturer"), port.manufacturer},
                           {QStringLiteral("serial_number"), port.serial_number},
                           {QStringLiteral("text"), port_entry_text(port)}});
            else
                io_.out(port_entry_text(port));
        }
        finish(ctl_exit::kDone);
        return result_;
    }
    if (prepare()) return result_;
    install_hooks();
    if (options_.timeout_ms) link_.connection().set_answer_ticks(answer_ticks(0));
    link_.start(options_.port);
    // The first request goes out in the first tick: the two ticks the window
    // waits after start-up are its own.
    link_.skip_search_pause();
    return std::nullopt;
}

// The trace, the batch's commands and the first command's files; the exit
// status when the run cannot begin.
std::optional<int> CtlRun::prepare() {
    QStringList named{options_.file};  // a batch's own file among them
    if (options_.command == CtlCommand::Batch) {
        if (const auto refused = read_batch()) return refused;
        take_line(0);
    }
    if (const auto refused = prepare_command()) return refused;
    for (const BatchLine& line : batch_) named << line.options.file;
    // Last, once every check has passed: a refused command leaves no trace file.
    return open_trace(named);
}

// Never onto a file that the run names otherwise, however it is spelled.
std::optional<int> CtlRun::open_trace(const QStringList& named) {
    const auto refuse = [this](int code, const QString& message) {
        finish(code, message);
        return std::optional<int>(code);
    };
    if (options_.trace.isEmpty()) return std::nullopt;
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

std::optional<int> CtlRun::read_batch() {
    const QString& file = options_.file;
    QByteArray bytes;
    if (file == u'-') {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly)) bytes = in.readAll();
    } else {
        try {
            bytes = read_file_bytes(file);
        } catch (const EInOutError& e) {
            finish(ctl_exit::kFile, file + QStringLiteral(": ") + e.message() + u'.');
            return ctl_exit::kFile;
        }
    }
    QString error;
    batch_ = parse_batch(QString::fromUtf8(bytes), &error);
    if (error.isEmpty()) return std::nullopt;
    batch_.clear();
    const QString name = file == u'-' ? QStringLiteral("Standardeingabe") : file;
    finish(ctl_exit::kUsage, name + QStringLiteral(", ") + error);
    return ctl_exit::kUsage;
}

// The files of the command about to run.
std::optional<int> CtlRun::prepare_command() {
    const QString& file = options_.file;
    const auto refuse = [this](int code, const QString& message) {
        finish(code, message);
        return std::optional<int>(code);
    };
    switch (options_.command) {
        case CtlCommand::ReadKonfig:
            if (const auto refused =
                    refused_target(file, options_.force,
                                   QStringLiteral("Die Datei gibt es schon; --force ersetzt sie.")))
                return refuse(ctl_exit::kFile, *refused);
            break;
        case CtlCommand::Report:
            if (const auto refused =
                    refused_target(file, options_.force,
                                   QStringLiteral("Die Datei gibt es schon; --force ersetzt sie.")))
                return refuse(ctl_exit::kFile, *refused);
            break;
        case CtlCommand::SendKonfig:
        case CtlCommand::Compare: {
            auto loaded = load_konfig_source(file);
            if (const auto* failure = std::get_if<CtlFailure>(&loaded))
                return refuse(failure->exit_code, failure->message);
            source_ = std::get<KonfigSource>(loaded);
            if (!options_.json)
                for (const QString& line : konfig_not_carried_lines(source_.not_carried))
                    io_.out(line);
            break;
        }
        case CtlCommand::SensorTest:
        case CtlCommand::ReceptionTest:
            if (const auto refused = refused_target(
                    file, options_.append || options_.force,
                    QStringLiteral("Die Datei gibt es schon; --append hängt an, --force "
                                   "ersetzt sie.")))
                return refuse(ctl_exit::kFile, *refused);
            if (options_.append && !options_.force && file_exists(file)) {
                const bool sensor = options_.command == CtlCommand::SensorTest;
                try {
                    const QString head = read_first_line(file);
                    if (!head.isEmpty() &&
                        head != (sensor ? sensor_csv_header() : xcode_csv_header()))
                        return refuse(ctl_exit::kFile,
                                      file + QStringLiteral(": Die erste Zeile ist nicht die "
                                                            "Kopfzeile von %1; --append --force "
                                                            "hängt trotzdem an.")
                                                 .arg(sensor ? QStringLiteral("sensor-test")
                                                             : QStringLiteral("reception-test")));
                } catch (const EInOutError& e) {
                    return refuse(ctl_exit::kFile, file_failure_text(file, e));
                }
            }
            break;
        default:
            break;
    }
    if (!file.isEmpty() && !QFileInfo(file).absoluteDir().exists())
        return refuse(ctl_exit::kFile, file + QStringLiteral(": ") + io_error_text(ENOTDIR) + u'.');
    return std::nullopt;
}

void CtlRun::install_hooks() {
    link_.install_hooks({
        .hook_nak =
            [this](bool) { on_short_reply(QStringLiteral("NAK-Telegramm empfangen."), false); },
        .hook_ack =
            [this](bool) { on_short_reply(QStringLiteral("ACK-Telegramm empfangen."), true); },
        .hook_busy =
            [this](bool) { on_short_reply(QStringLiteral("BUSY-Telegramm empfangen."), false); },
        .hook_programmversion = [this](T_tele_programmversion& r) { on_version(r); },
        .hook_send_konfig = [this](T_tele_get_konfig_ZK3& r) { on_konfig(r); },
        .hook_send_sensorstatus = [this](T_tele_get_sensorstatus& r) { on_sensor_status(r); },
        .hook_xcode = [this](T_tele_xcode& r) { on_xcode(r); },
        .hook_fehlermeldung = [this](T_tele_fehlermeldung r) { on_error_memory(r); },
    });
}

// --- Ticks ---

std::optional<int> CtlRun::tick() {
    if (result_) return result_;
    link_.receive();
    take_pending_retries();
    if (const auto outcome = konfig_check_.tick()) check_outcome(*outcome);
    if (long_run() && !result_ && (stop_requested_ || duration_reached())) end_long_run();
    if (!long_run() && stop_requested_)
        finish(ctl_exit::kNoController, QStringLiteral("Abgebrochen."));
    if (result_) return result_;
    // The step that reaches the duration sends no request the run would not wait for.
    if (sensor_test_->running() && options_.duration_seconds &&
        running_ms() + kTickMs >= duration_ms())
        sensor_test_->hold_due_request();
    sensor_test_->tick_step();
    reception_test_->tick_step();
    if (part_ && connected_) part_->tick();
    if (long_run() && duration_reached()) {
        end_long_run();
        return result_;
    }
    watch_answer_tick();
    if (!result_) link_.step();
    if (long_run() && !result_ && connected_ && running_ms() / 1000 > progress_second_) {
        progress_second_ = running_ms() / 1000;
        show_progress();
    }
    begin_due();
    return result_;
}

std::optional<int> CtlRun::take_frames() {
    if (!result_) link_.take_frames();
    begin_due();
    return result_;
}

std::int64_t CtlRun::duration_ms() const {
    return static_cast<std::int64_t>(options_.duration_seconds.value_or(0)) * 1000;
}

bool CtlRun::duration_reached() const {
    return options_.duration_seconds && connected_ && running_ms() >= duration_ms();
}

std::int64_t CtlRun::running_ms() const {
    switch (options_.command) {
        case CtlCommand::SensorTest:
            return sensor_test_->running_ms();
        case CtlCommand::ReceptionTest:
            return reception_test_->running_ms();
        default:
            return monitor_time_.ms();
    }
}

void CtlRun::watch_answer_tick() {
    if (!answer_ticks_left_ || result_) return;
    if (--*answer_ticks_left_ > 0) return;
    answer_ticks_left_.reset();
    const QString message =
        options_.command == CtlCommand::ReadKonfig && konfig_fault_
            ? konfig_fault_text(*konfig_fault_) + QStringLiteral(" Es wurde nichts gespeichert.")
            : waited(options_.command == CtlCommand::ReadKonfig   ? kKonfigNotRead
                     : options_.command == CtlCommand::SendKonfig ? meldung_nicht_bestaetigt
                                                                  : kNoAnswer);
    if (retry(message, "no_answer"))
        begin();
    else
        fail(ctl_exit::kNoController, message);
}

// --- The link's news ---

void CtlRun::connection_step(const ConnectionStep& step) {
    const auto name = [this](std::int32_t port) {
        return link_.connection().only_port() ? link_.port_name(port) : com_name(port);
    };
    if (step.failed_port)
        io_.err(QStringLiteral("Connection via ") + name(*step.failed_port) +
                QStringLiteral(" failed!"));
    for (const std::int32_t port : step.ports_in_use)
        io_.err(port_in_use_text(link_.port_name(port)));
    switch (step.kind) {
        case ConnectionStep::Kind::Connected:
            connected_ = true;
            begin();
            break;
        case ConnectionStep::Kind::NoPort: {
            const QString message = QStringLiteral(
                "Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte erneut versuchen.");
            if (retry(message, "not_found"))
                search_again_ = true;
            else
                fail(ctl_exit::kNoController, message);
            break;
        }
        case ConnectionStep::Kind::OpenFailed:
            fail(ctl_exit::kNoController,
                 QStringLiteral("Der Comport konnte nicht geöffnet werden!! Fehler! Das "
                                "Programm wird beendet"));
            break;
        case ConnectionStep::Kind::Probing:
        case ConnectionStep::Kind::Waiting:
            break;
    }
}

void CtlRun::line_lost() {
    const QString text = stamped(QStringLiteral("Verbindung unterbrochen: ") +
                                 link_.port_name(link_.port_nr()) + QStringLiteral(": "));
    if (!long_run()) {
        fail(ctl_exit::kNoController, text);
        return;
    }
    io_.err(text);
    emit_event("line_lost", text, {{QStringLiteral("port"), link_.port_name(link_.port_nr())}});
}

void CtlRun::line_back() {
    const QString text = stamped(QStringLiteral("Verbindung wiederhergestellt: ") +
                                 link_.port_name(link_.port_nr()) + QStringLiteral(": "));
    io_.err(text);
    emit_event("line_back", text, {{QStringLiteral("port"), link_.port_name(link_.port_nr())}});
}

// Said on standard error; with --json also an event on standard output.
void CtlRun::silence_began(const QString& since) {
    const QString port = link_.port_name(link_.port_nr());
    io_.err(stamped(QStringLiteral("Keine Antwort seit ") + since + QStringLiteral(": ") + port +
                    QStringLiteral(": ")));
    if (options_.json)
        emit_json({{QStringLiteral("event"), QStringLiteral("silent")},
                   {QStringLiteral("since"), since},
                   {QStringLiteral("port"), port},
                   {QStringLiteral("time"), io_.now().toString(Qt::ISODate)}});
}

void CtlRun::silence_ended() {
    const QString port = link_.port_name(link_.port_nr());
    io_.err(stamped(QStringLiteral("ZK3 antwortet wieder: ") + port + QStringLiteral(": ")));
    if (options_.json)
        emit_json({{QStringLiteral("event"), QStringLiteral("answering")},
                   {QStringLiteral("port"), port},
                   {QStringLiteral("time"), io_.now().toString(Qt::ISODate)}});
}

void CtlRun::port_opening(bool again) {
    // As in the window: a port the search opens lets the sensor test ask at once.
    if (!again) sensor_test_->restart_pace();
}

void CtlRun::frame(FrameEvent event, std::span<const std::uint8_t> bytes) {
    if (trace_) trace_->record(event, bytes);
    if (broken(event) && awaiting_answer()) broken_answer_ = event;
    konfig_check_.frame_dropped(event, bytes);
    if (auto fault = konfig_frame_fault(event, bytes)) konfig_fault_ = std::move(fault);
    if (options_.command != CtlCommand::Monitor || event == FrameEvent::Skipped || result_) return;
    const QDateTime when = io_.now();
    const QString line = FrameTrace::line(when, event, bytes);
    if (!options_.json) {
        io_.out(line);
        return;
    }
    QJsonArray numbers;
    for (const std::uint8_t b : bytes) numbers.append(b);
    emit_json({{QStringLiteral("time"), iso_time_text(when)},
               {QStringLiteral("direction"),
                event == FrameEvent::Sent ? QStringLiteral("tx") : QStringLiteral("rx")},
               {QStringLiteral("event"), QLatin1String(event_key(event))},
               {QStringLiteral("bytes"), numbers}});
}

// --- The command, once the controller answered ---

void CtlRun::begin() {
    TeleSender& send = link_.sender();
    switch (options_.command) {
        case CtlCommand::Version:
            if (options_.json)
                emit_json({{QStringLiteral("version"), version_}});
            else
                io_.out(version_);
            finish(ctl_exit::kDone);
            return;
        case CtlCommand::ErrorMemory:
            send.tele_get_fehlerspeicher();
            answer_ticks_left_ = answer_ticks(AnswerWatch::kAnswerTicks);
            return;
        case CtlCommand::Status:
            send.tele_get_sensorstatus();
            answer_ticks_left_ = answer_ticks(AnswerWatch::kAnswerTicks);
            return;
        case CtlCommand::ReadKonfig:
            send.tele_get_konfig_ZK3();
            answer_ticks_left_ = answer_ticks(KonfigCheck::kAnswerTicks);
            return;
        case CtlCommand::SendKonfig:
            send.tele_set_konfig_ZK3(source_.block);
            keep_history(source_.block, true);
            if (options_.verify) {
                send.tele_get_konfig_ZK3();
                konfig_check_.asked(KonfigCheck::Purpose::Verify, source_.block, std::nullopt,
                                    answer_ticks(KonfigCheck::kAnswerTicks));
            } else {
                answer_ticks_left_ = answer_ticks(KonfigCheck::kAnswerTicks);
            }
            return;
        case CtlCommand::Compare:
            send.tele_get_konfig_ZK3();
            konfig_check_.asked(KonfigCheck::Purpose::Compare, source_.block, source_.values,
                                answer_ticks(KonfigCheck::kAnswerTicks));
            return;
        case CtlCommand::SensorTest:
        case CtlCommand::ReceptionTest:
            try {
                const bool sensor = options_.command == CtlCommand::SensorTest;
                // Replaced in place: a link stays, and nothing but a file is touched.
                if (options_.force && !options_.append)
                    replace_text_file(options_.file,
                                      sensor ? sensor_csv_header() : xcode_csv_header());
                if (sensor)
                    sensor_test_->start(options_.file, options_.interval_seconds);
                else
                    reception_test_->start(options_.file);
            } catch (const EInOutError& e) {
                fail(ctl_exit::kFile, file_failure_text(options_.file, e));
            }
            return;
        case CtlCommand::SensorCheck:
        case CtlCommand::Report:
            part_->begin();
            return;
        case CtlCommand::Monitor:
            monitor_time_.start();
            return;
        case CtlCommand::Ports:
        case CtlCommand::Batch:
        case CtlCommand::Analyze:
        case CtlCommand::History:
            return;
    }
}

void CtlRun::on_version(const T_tele_programmversion& record) {
    version_ = record.name;
    if (part_ && connected_ && !result_) part_->version(record.name);
}

void CtlRun::on_short_reply(const QString& log_line, bool accepted) {
    if (options_.command != CtlCommand::SendKonfig || !connected_ || result_) return;
    if (!accepted) {
        fail(ctl_exit::kDisagreed, log_line);
        return;
    }
    acknowledged_ = true;
    if (options_.verify) return;  // the read-back decides
    answer_ticks_left_.reset();
    if (options_.json)
        emit_json(with_not_carried(
            {{QStringLiteral("acknowledged"), true}, {QStringLiteral("verified"), false}},
            source_.not_carried));
    else
        io_.out(log_line);
    finish(ctl_exit::kDone);
}

void CtlRun::on_error_memory(const T_tele_fehlermeldung& record) {
    if (part_ && connected_ && !result_) part_->error_memory(record.code);
    if (options_.command != CtlCommand::ErrorMemory || !answer_ticks_left_ || result_) return;
    answer_ticks_left_.reset();
    const std::optional<QString> name = error_code_text(record.code);
    if (options_.json)
        emit_json({{QStringLiteral("code"), record.code},
                   {QStringLiteral("name"), name ? QJsonValue(*name) : QJsonValue()}});
    else
        io_.out(QStringLiteral("Code %1").arg(record.code) +
                (name ? QStringLiteral(": ") + *name : QString()));
    finish(ctl_exit::kDone);
}

void CtlRun::on_sensor_status(const T_tele_get_sensorstatus& record) {
    if (part_ && connected_ && !result_) part_->sensor_status(record);
    SensorView view;
    try {
        view = make_sensor_view(record);
    } catch (const EConvertError& e) {
        io_.err(e.message() + u'.');
        return;
    }
    if (options_.command == CtlCommand::Status && answer_ticks_left_ && !result_) {
        answer_ticks_left_.reset();
        const Timestamp when = io_.clock();
        if (options_.json) {
            emit_json(sensor_json(view, when));
        } else {
            const QStringList names = sensor_csv_header().split(u';');
            const QStringList values = sensor_csv_row(view, when).split(u';');
            for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
                io_.out(names[i] + QStringLiteral(": ") + values[i]);
        }
        finish(ctl_exit::kDone);
        return;
    }
    if (!sensor_test_->running() || result_) return;
    const std::uint64_t rows = sensor_test_->rows_written();
    try {
        sensor_test_->log_answer(view);
    } catch (const EInOutError& e) {
        say_error(ctl_exit::kFile, file_failure_text(options_.file, e));
        end_long_run();
        result_ = ctl_exit::kFile;
        return;
    }
    if (sensor_test_->rows_written() == rows) return;
    if (options_.json)
        emit_json(sensor_json(view, last_stamp_));
    else
        io_.out(sensor_csv_row(view, last_stamp_));
}

void CtlRun::on_xcode(const T_tele_xcode& record) {
    if (!reception_test_->running() || result_) return;
    try {
        const std::optional<XcodeShown> shown = reception_test_->hook_xcode(record, sensor_codes_);
        if (shown && options_.json)
            emit_json({{QStringLiteral("date"), iso_date(last_stamp_)},
                       {QStringLiteral("time"), last_stamp_.time},
                       {QStringLiteral("outputs"), shown->letters},
                       {QStringLiteral("kind"), shown->kind},
                       {QStringLiteral("row_name"), shown->row_name}});
    } catch (const EConvertError& e) {
        io_.err(e.message() + u'.');
    } catch (const EInOutError& e) {
        say_error(ctl_exit::kFile, file_failure_text(options_.file, e));
        end_long_run();
        result_ = ctl_exit::kFile;
    }
}

// A history that cannot be written is said once and stops nothing.
void CtlRun::keep_history(const konfig_block_t& block, bool sent) {
    if (const auto failure = history_.keep_and_tell(block, sent, version_, io_.now()))
        io_.err(*failure);
}

void CtlRun::on_konfig(const T_tele_get_konfig_ZK3& record) {
    const T_tele_get_konfig_ZK3 copy = record;
    keep_history(konfig_block_from_texts(copy.Data), false);
    if (part_ && connected_ && !result_ && part_->konfig(copy.Data)) return;
    if (const KonfigCheck::Taken answer = konfig_check_.take(copy.Data); answer.taken) {
        if (answer.outcome) check_outcome(*answer.outcome);
        if (answer.late) io_.err(konfig_late_notice(*answer.late, io_.clock().time));
        return;
    }
    reception_test_->konfig_received();
    try {
        sensor_codes_ = build_sensor_codes(copy.Data);
    } catch (const EConvertError& e) {
        if (options_.command == CtlCommand::ReadKonfig)
            fail(ctl_exit::kNoController, e.message() + u'.');
        else
            io_.err(e.message() + u'.');
        return;
    }
    if (options_.command == CtlCommand::ReadKonfig && answer_ticks_left_ && !result_) {
        answer_ticks_left_.reset();
        save_konfig(copy.Data);
    }
}

void CtlRun::save_konfig(const std::array<QString, 96>& texts) {
    const QString& file = options_.file;
    const konfig_block_t block = konfig_block_from_texts(texts);
    try {
        if (options_.force)
            replace_konfig_file(file, block);
        else
            save_konfig_file(file, block);
    } catch (const EInOutError& e) {
        fail(ctl_exit::kFile, file_failure_text(file, e));
        return;
    }
    if (options_.json) {
        QJsonArray values;
        for (const std::uint8_t b : block) values.append(b);
        emit_json({{QStringLiteral("file"), file}, {QStringLiteral("values"), values}});
    } else {
        io_.out(QStringLiteral("Es wurde erfolgreich in ") + file +
                QStringLiteral(" gespeichert!"));
    }
    finish(ctl_exit::kDone);
}

void CtlRun::check_outcome(const KonfigCheck::Outcome& outcome) {
    if (result_) return;
    const bool compare = outcome.purpose == KonfigCheck::Purpose::Compare;
    if (!outcome.answered) {
        const QString message = outcome.fault ? konfig_unanswered_text(outcome)
                                              : waited(compare ? meldung_vergleich_ohne_antwort
                                                               : meldung_nicht_bestaetigt);
        if (retry(message, "no_answer"))
            begin();
        else
            fail(ctl_exit::kNoController, message);
        return;
    }
    const bool same = outcome.differences.empty();
    if (options_.json) {
        QJsonArray list;
        const QString page_key =
            compare ? QStringLiteral("file_value") : QStringLiteral("sent_value");
        for (const KonfigDifference& d : outcome.differences)
            list.append(QJsonObject{
                {QStringLiteral("control"), d.control},
                {QStringLiteral("meaning"), d.meaning},
                {page_key, number_or_text(d.page_value)},
                {QStringLiteral("controller_value"), number_or_text(d.controller_value)}});
        QJsonObject o{{QStringLiteral("identical"), same}, {QStringLiteral("differences"), list}};
        if (!compare) {
            o.insert(QStringLiteral("acknowledged"), acknowledged_);
            o.insert(QStringLiteral("verified"), true);
        }
        emit_json(with_not_carried(o, source_.not_carried));
    } else if (same) {
        io_.out(compare ? meldung_keine_unterschiede : meldung_geprueft_identisch);
    } else {
        const QString own = compare ? konfig_diff_file_header : QString();
        for (const QString& line :
             konfig_differences_text(outcome.purpose, outcome.differences, own)
                 .split(u'\n', Qt::SkipEmptyParts))
            io_.out(line);
    }
    finish(same ? ctl_exit::kDone : ctl_exit::kDisagreed);
}

// --- Long runs ---

void CtlRun::show_progress() {
    if (!io_.progress) return;
    if (options_.command == CtlCommand::Monitor) {
        io_.progress(running_time_text(monitor_time_.ms()) + QStringLiteral("  ") +
                     link_status_text(link_.figures().counts()));
        return;
    }
    const bool sensor = options_.command == CtlCommand::SensorTest;
    const QStringList captions = sensor ? sensor_figure_captions() : empfang_figure_captions();
    const QStringList figures =
        sensor ? sensor_figures(*sensor_test_) : empfang_figures(*reception_test_);
    QStringList parts;
    for (qsizetype i = 0; i + 1 < captions.size(); ++i) parts << captions[i] + u' ' + figures[i];
    io_.progress(parts.join(QStringLiteral("  ")));
}

void CtlRun::end_long_run() {
    if (result_) return;
    sensor_test_->stop();
    reception_test_->stop();
    if (io_.progress) io_.progress(QString());
    monitor_time_.stop();
    const std::int64_t ms = running_ms();
    if (options_.command == CtlCommand::Monitor) {
        const LinkCounts c = link_.figures().counts();
        if (options_.json)
            emit_json({{QStringLiteral("summary"), true},
                       {QStringLiteral("running_time"), running_time_text(ms)},
                       {QStringLiteral("running_seconds"), static_cast<qint64>(ms / 1000)},
                       {QStringLiteral("requests"), static_cast<qint64>(c.requests)},
                       {QStringLiteral("answers"), static_cast<qint64>(c.answers)},
                       {QStringLiteral("answers_missed"), static_cast<qint64>(c.unanswered)}});
        else
            io_.out(QStringLiteral("Laufzeit ") + running_time_text(ms) + QStringLiteral(" | ") +
                    link_status_text(c));
        finish(ctl_exit::kDone);
        return;
    }
    const bool sensor = options_.command == CtlCommand::SensorTest;
    const QStringList captions = sensor ? sensor_figure_captions() : empfang_figure_captions();
    const QStringList figures =
        sensor ? sensor_figures(*sensor_test_) : empfang_figures(*reception_test_);
    if (options_.json) {
        const auto n = [](std::uint64_t v) { return static_cast<qint64>(v); };
        QJsonObject o{{QStringLiteral("summary"), true},
                      {QStringLiteral("running_time"), figures[0]},
                      {QStringLiteral("running_seconds"), static_cast<qint64>(ms / 1000)},
                      {QStringLiteral("file"), figures.last()}};
        if (sensor) {
            const SensorDauertest& t = *sensor_test_;
            o.insert(QStringLiteral("requests"), n(t.requests_sent()));
            o.insert(QStringLiteral("answers_in_time"), n(t.answers_in_time()));
            o.insert(QStringLiteral("answers_late"), n(t.answers_late()));
            o.insert(QStringLiteral("answers_missed"), n(t.answers_missed()));
            o.insert(QStringLiteral("requests_not_sent"), n(t.requests_not_sent()));
            o.insert(QStringLiteral("rows"), n(t.rows_written()));
            o.insert(QStringLiteral("rows_not_written"), n(t.rows().not_written()));
        } else {
            const EmpfangsDauertest& t = *reception_test_;
            o.insert(QStringLiteral("codes_received"), n(t.codes_received()));
            o.insert(QStringLiteral("answers_missed"), n(t.answers_missed()));
            o.insert(QStringLiteral("rows"), n(t.rows_written()));
            o.insert(QStringLiteral("rows_not_written"), n(t.rows().not_written()));
        }
        emit_json(o);
    } else {
        for (qsizetype i = 0; i < captions.size(); ++i)
            io_.out(captions[i] + QStringLiteral(": ") + figures[i]);
    }
    finish(ctl_exit::kDone);
}
