/*
 * Joins the link, the endurance tests, the configuration check, the model and the history, and
 * passes on what happens through tell(). Requests go out through the link's sender; replies come
 * back through the hooks installed in the constructor, whose work for the listeners runs under the
 * owner's guard(). tick() drives it in a fixed order: receive, check, tests, link. A received
 * configuration takes the longest path, in on_konfig(): visit, history, the owner's claim, the
 * check, then codes and model. Whose request a sensor status answers is decided by a countdown of
 * ticks, not by the reply itself.
 */
#include "session/zk3_session.h"

#include "link/answer_watch.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Takes the owner's place while there is none, so listener_ is never null and tell() and guard()
// need no check. It holds no state, so sessions can share it.
SessionListener nobody;

}  // namespace

QString short_reply_text(ShortReply reply) {
    switch (reply) {
        case ShortReply::Nak:
            return QStringLiteral("NAK-Telegramm empfangen.");
        case ShortReply::Ack:
            return QStringLiteral("ACK-Telegramm empfangen.");
        case ShortReply::Busy:
            return QStringLiteral("BUSY-Telegramm empfangen.");
        case ShortReply::SendReady:
            break;
    }
    return QStringLiteral("tele_send_ready empfangen ");
}

// Members are built in the order the header declares them: clock_ has to stand before the tests,
// because they are handed the member after the parameter was moved into it.
Zk3Session::Zk3Session(Wsc32& sio, Clock clock, const MonotonicClock& monotonic,
                       std::function<QDateTime()> now)
    : listener_(&nobody),
      clock_(std::move(clock)),
      now_(std::move(now)),
      link_(sio, this),
      sensor_test_(
          [this] {
              link_.sender().tele_get_sensorstatus();
              // From here a sensor status counts as the test's own for kAnswerTicks ticks;
              // sensor_asker() reads both fields.
              quiet_answer_ticks_ = AnswerWatch::kAnswerTicks;
              quiet_asker_ = SensorAsker::SensorTest;
          },
          [this](const QString& t) {
              tell(&SessionListener::test_line, SessionTest::Sensor, LogSide::Sent, t);
          },
          [this](const QString& t) {
              tell(&SessionListener::test_line, SessionTest::Sensor, LogSide::Received, t);
          },
          clock_, monotonic),
      reception_test_(
          [this] { link_.sender().tele_get_konfig_ZK3(); },
          [this](const QString& t) {
              tell(&SessionListener::test_line, SessionTest::Reception, LogSide::Sent, t);
          },
          [this](const QString& t) {
              tell(&SessionListener::test_line, SessionTest::Reception, LogSide::Received, t);
          },
          clock_, [this](const XcodeShown& shown) { tell(&SessionListener::xcode_named, shown); },
          monotonic) {
    link_.set_clock(clock_);
    sensor_test_.hold_while([this] { return link_.line_guard().interrupted(); });
    install_hooks();
}

Zk3Session::~Zk3Session() {
    // Members are destroyed in reverse order, so link_ outlives the tests, check_ and history_.
    // Without this, news from the link in that time would reach members already gone.
    link_.set_listener(nullptr);
}

void Zk3Session::set_listener(SessionListener* listener) {
    listener_ = listener ? listener : &nobody;
}

void Zk3Session::add_listener(SessionListener* listener) {
    // Null is ignored, and so is a listener already in the list, which would otherwise hear each
    // event twice.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Zk3Session::remove_listener(SessionListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Zk3Session::install_hooks() {
    // Makes one hook per kind of reply. note_reply() runs before the guard, so the visit has the
    // answer even if a listener raises an error.
    const auto reply = [this](ShortReply r) {
        return [this, r](bool) {
            note_reply(r);
            listener_->guard([&] { tell(&SessionListener::short_reply, r); });
        };
    };
    link_.install_hooks({
        .hook_nak = reply(ShortReply::Nak),
        .hook_ack = reply(ShortReply::Ack),
        .hook_busy = reply(ShortReply::Busy),
        .hook_programmversion =
            [this](T_tele_programmversion& r) { listener_->guard([&] { on_version(r); }); },
        .hook_send_ready = reply(ShortReply::SendReady),
        .hook_send_konfig =
            [this](T_tele_get_konfig_ZK3& r) { listener_->guard([&] { on_konfig(r); }); },
        .hook_send_sensorstatus =
            [this](T_tele_get_sensorstatus& r) { listener_->guard([&] { on_sensor_status(r); }); },
        .hook_xcode = [this](T_tele_xcode& r) { listener_->guard([&] { on_xcode(r); }); },
        .hook_fehlermeldung =
            [this](T_tele_fehlermeldung r) {
                listener_->guard([&] { tell(&SessionListener::error_memory, r.code); });
            },
        .hook_typ17 = [this](T_tele_typ17&) { listener_->guard([] {}); },
    });
}

// --- Connection and tick ---

void Zk3Session::start(const QString& path) {
    link_.start(path);
}

void Zk3Session::connect(const QString& path) {
    check_.forget_requests();
    link_.connect(path);
}

void Zk3Session::tick() {
    tell(&SessionListener::tick_begins);
    link_.receive();
    tell(&SessionListener::received);
    // The check's turn comes after receive(), so an answer arriving in this tick is taken by
    // on_konfig() before its wait can run out.
    if (const auto outcome = check_.tick()) tell(&SessionListener::check_result, *outcome);
    // Ending here also leaves quiet_answer_ticks_ as it is, since step_sensor_test() counts it
    // down.
    if (!listener_->checked()) return;
    listener_->guard([this] { step_sensor_test(); });
    reception_test_.tick_step();
    if (!listener_->tests_stepped()) return;
    link_.step();
    tell(&SessionListener::tick_ends);
}

void Zk3Session::take_frames() {
    link_.take_frames();
}

void Zk3Session::step_sensor_test() {
    // Counted down before the test's step, so a request the test makes in that step keeps its full
    // kAnswerTicks.
    if (quiet_answer_ticks_ > 0) --quiet_answer_ticks_;
    sensor_test_.tick_step();
}

void Zk3Session::skip_ticks(std::uint32_t ticks) {
    // Stops at zero: with 5 ticks left, skipping 3 leaves 2, and skipping 5 or more leaves 0. The
    // comparison is made unsigned, so ticks is cast to int only when it is smaller than the count
    // left.
    quiet_answer_ticks_ = ticks >= static_cast<std::uint32_t>(quiet_answer_ticks_)
                              ? 0
                              : quiet_answer_ticks_ - static_cast<int>(ticks);
}

bool Zk3Session::busy() const {
    return link_.busy() || sensor_test_.running() || sensor_test_.pace_ticks() != 0 ||
           reception_test_.running() || check_.busy();
}

// --- Requests ---

void Zk3Session::request_version() {
    link_.sender().tele_get_programmversion();
}

void Zk3Session::request_error_memory() {
    link_.sender().tele_get_fehlerspeicher();
}

void Zk3Session::request_sensor_status(SensorAsker asker) {
    link_.sender().tele_get_sensorstatus();
    // A button's request ends any quiet wait, so the next status is put down to the button even if
    // an earlier quiet request is still unanswered.
    if (asker == SensorAsker::Button) {
        quiet_answer_ticks_ = 0;
        if (sensor_test_.running()) sensor_test_.count_request();
        return;
    }
    quiet_answer_ticks_ = AnswerWatch::kAnswerTicks;
    quiet_asker_ = asker;
}

void Zk3Session::request_konfig() {
    link_.sender().tele_get_konfig_ZK3();
}

void Zk3Session::request_for_report(ReportReader::Ask ask) {
    switch (ask) {
        case ReportReader::Ask::Version:
            request_version();
            return;
        case ReportReader::Ask::ErrorMemory:
            request_error_memory();
            return;
        case ReportReader::Ask::Konfig:
            request_konfig();
            return;
        case ReportReader::Ask::SensorStatus:
            request_sensor_status(SensorAsker::Quiet);
            return;
    }
}

void Zk3Session::send_konfig(const konfig_block_t& block) {
    link_.sender().tele_set_konfig_ZK3(block);
    // The controller's reply comes later and reaches the visit through note_reply(). The history
    // entry is made at once, without waiting for it, and names the current configuration file.
    visit_.sent(block);
    keep(block, true);
}

void Zk3Session::verify_konfig(const konfig_block_t& sent, int answer_ticks) {
    // Only the request goes out here. The answer arrives in on_konfig(), where check_.take()
    // compares it; with no answer, check_.tick() gives the outcome.
    request_konfig();
    check_.asked(KonfigCheck::Purpose::Verify, sent, std::nullopt, answer_ticks);
}

void Zk3Session::compare_konfig(const konfig_block_t& expected,
                                std::optional<KonfigPageValues> page, int answer_ticks) {
    request_konfig();
    check_.asked(KonfigCheck::Purpose::Compare, expected, std::move(page), answer_ticks);
}

// --- Tests ---

void Zk3Session::start_sensor_test(const QString& file, int interval_seconds) {
    sensor_test_.start(file, interval_seconds);
}

void Zk3Session::stop_sensor_test() {
    sensor_test_.stop();
}

void Zk3Session::start_reception_test(const QString& file) {
    reception_test_.start(file);
    // Not reached when start() raises because the file's header could not be written.
    reception_test_.note_started(clock_());
}

void Zk3Session::stop_reception_test() {
    reception_test_.stop();
}

void Zk3Session::hold_sensor_request() {
    sensor_test_.hold_due_request();
}

void Zk3Session::stop_tests() {
    sensor_test_.stop();
    reception_test_.stop();
}

// --- Hooks ---

void Zk3Session::on_version(const T_tele_programmversion& record) {
    // Stored before it is told, so a listener that calls version() already gets the new name.
    version_ = record.name;
    tell(&SessionListener::version, record.name);
}

SensorAsker Zk3Session::sensor_asker() const {
    // An answer does not end the wait: each status that comes within it goes to the same asker.
    // Once the count is 0, a late answer counts as the button's.
    return quiet_answer_ticks_ > 0 ? quiet_asker_ : SensorAsker::Button;
}

void Zk3Session::on_sensor_status(const T_tele_get_sensorstatus& record) {
    tell(&SessionListener::sensor_status, record);
    SensorAnswer reading{record, make_sensor_view(record), sensor_asker(), sensor_test_.running()};
    tell(&SessionListener::sensor_reading, reading);
    if (reading.test_running) {
        // log_answer() says only whether the test took the answer as a row. Comparing the count
        // before and after tells whether that row was written or lost.
        const std::uint64_t rows = sensor_test_.rows_written();
        reading.test_row = sensor_test_.log_answer(reading.view);
        if (reading.test_row)
            tell(&SessionListener::test_row, SessionTest::Sensor,
                 sensor_test_.rows_written() != rows);
    }
    tell(&SessionListener::sensor_answered, reading);
}

// A block the owner's own request claimed is kept only where the owner asks.
void Zk3Session::on_konfig(const T_tele_get_konfig_ZK3& record) {
    const konfig_block_t block = received_block(record);
    const std::array<QString, 96> texts = konfig_texts(block);
    visit_.received(block);
    // The model's file belongs to a block compared with it, or saved to it
    // where the owner writes the block to a file; a read-back onto the model
    // came from the controller alone.
    const bool with_file = !spread_received_ || check_.awaits_answer();
    // Either this line or the one after konfig_received keeps the block, so it is kept once. With
    // keep_claimed_ off, a claimed block returns in between and is not kept at all.
    if (keep_claimed_) keep(block, false, with_file);
    // A claimed block is already in the visit, but it reaches neither the check nor sensor_codes_
    // nor the model.
    if (listener_->konfig_claimed(block)) return;
    tell(&SessionListener::konfig_received, texts);
    if (!keep_claimed_) keep(block, false, with_file);
    // Must come after with_file was worked out above, which asks whether the check still awaits an
    // answer; taking the block may end that wait.
    const KonfigCheck::Taken answer = check_.take(block);
    // An answer to a comparison or a check leaves page and sensor_codes alone.
    if (answer.taken) {
        if (answer.outcome) tell(&SessionListener::check_result, *answer.outcome);
        if (answer.late) tell(&SessionListener::check_late, *answer.late);
        return;
    }
    reception_test_.konfig_received();
    // on_xcode() names X-codes from this table, so a block that answered a check does not change
    // the names during a reception test.
    sensor_codes_ = build_sensor_codes(block);
    const bool testing = reception_test_.running();
    if (!spread_received_) {
        tell(&SessionListener::konfig_loaded, block, testing);
        return;
    }
    // The snapshot has to be taken before load_fields() overwrites the model. The spread refers to
    // the local texts, so a listener must copy what it wants to keep after the call.
    const KonfigSpread spread{texts, testing, model_.snapshot()};
    model_.load_fields(texts);
    // The model no longer comes from a file, so later entries name none until set_konfig_file() is
    // called again.
    note_.konfig_file.clear();
    tell(&SessionListener::konfig_spread, spread);
}

void Zk3Session::on_xcode(const T_tele_xcode& record) {
    // X-codes that come while the reception test is off are dropped without telling the listeners.
    if (!reception_test_.running()) return;
    const std::uint64_t rows = reception_test_.rows_written();
    if (reception_test_.hook_xcode(record, sensor_codes_))
        tell(&SessionListener::test_row, SessionTest::Reception,
             reception_test_.rows_written() != rows);
}

void Zk3Session::note_reply(ShortReply reply) {
    // SendReady says nothing about a sent block and leaves the visit unchanged.
    if (reply == ShortReply::Ack) visit_.acknowledged();
    if (reply == ShortReply::Nak || reply == ShortReply::Busy) visit_.refused();
}

void Zk3Session::keep(const konfig_block_t& block, bool sent, bool with_file) {
    // Works on a copy, so leaving the file out of this entry does not lose it for the next one.
    KonfigHistoryNote note = note_;
    if (!with_file) note.konfig_file.clear();
    if (const auto failure = history_.keep_and_tell(block, sent, version_, now_(), note))
        tell(&SessionListener::history_failed, *failure);
}

void Zk3Session::set_konfig_file(const QString& path) {
    // A relative path is resolved now, so a later change of the working directory does not alter
    // the note. An empty path clears it.
    note_.konfig_file = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// --- The link's news ---

void Zk3Session::connection_step(const ConnectionStep& step) {
    tell(&SessionListener::connection_step, step);
}

void Zk3Session::line_lost() {
    tell(&SessionListener::line_lost);
}

void Zk3Session::line_back() {
    tell(&SessionListener::line_back);
}

void Zk3Session::silence_began(const QString& since) {
    tell(&SessionListener::silence_began, since);
}

void Zk3Session::silence_ended() {
    tell(&SessionListener::silence_ended);
}

void Zk3Session::byte_received() {
    tell(&SessionListener::byte_received);
}

// A port the search opens lets the sensor test ask at once.
void Zk3Session::port_opening(bool again) {
    if (!again) sensor_test_.restart_pace();
    tell(&SessionListener::port_opening, again);
}

void Zk3Session::frame(FrameEvent event, std::span<const std::uint8_t> bytes) {
    // The check hears of the frame first, so a listener that looks at check() finds it up to date.
    check_.frame_dropped(event, bytes);
    tell(&SessionListener::frame, event, bytes);
}

void Zk3Session::figures_changed(const LinkCounts& counts) {
    tell(&SessionListener::figures_changed, counts);
}
