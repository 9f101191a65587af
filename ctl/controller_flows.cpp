/*
 * Routes what the link receives to the listener, the two endurance tests, the configuration check
 * and the history. install_hooks() ties the link's records to the handlers here, while the tick
 * functions move the check and the tests on. The tests' clock leaves its latest reading in
 * last_stamp_, from which the listener gets the time of a row or an X-code. A received
 * configuration renews sensor_codes_, which on_xcode() later hands to the reception test.
 */
#include "ctl/controller_flows.h"

#include "config/konfig_compare.h"
#include "config/str_to_int.h"
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/file_errors.h"
#include "files/text_file.h"

ControllerFlows::ControllerFlows(LinkSession& link, Listener& listener, Clocks clocks,
                                 const QString& history_folder)
    : link_(link), listener_(listener), clocks_(std::move(clocks)) {
    if (!history_folder.isEmpty()) history_ = KonfigHistory(history_folder);
    // This lambda and those below capture this, so the object has to stay where it was built.
    const Clock clock = [this] {
        last_stamp_ = clocks_.clock();
        return last_stamp_;
    };
    // Log lines without a reader are dropped; the sensor test's rows reach the listener through
    // log_sensor_answer() instead.
    const LogLine nowhere = [](const QString&) {};
    const LogLine received = [this](const QString& line) { listener_.test_line(line); };
    sensor_test_ =
        std::make_unique<SensorDauertest>([this] { link_.sender().tele_get_sensorstatus(); },
                                          nowhere, nowhere, clock, clocks_.monotonic);
    sensor_test_->hold_while([this] { return link_.line_guard().interrupted(); });
    reception_test_ = std::make_unique<EmpfangsDauertest>(
        [this] { link_.sender().tele_get_konfig_ZK3(); }, nowhere, received, clock,
        std::function<void(const XcodeShown&)>(), clocks_.monotonic);
    // The link gets the plain clock, not the wrapper above, so its readings do not overwrite
    // last_stamp_.
    link_.set_clock(clocks_.clock);
}

// The hooks refer to this object and to the listener, so both must live as long as the link may
// call them.
void ControllerFlows::install_hooks() {
    Listener& l = listener_;
    link_.install_hooks({
        .hook_nak =
            [&l](bool) { l.short_reply(QStringLiteral("NAK-Telegramm empfangen."), false); },
        .hook_ack = [&l](bool) { l.short_reply(QStringLiteral("ACK-Telegramm empfangen."), true); },
        .hook_busy =
            [&l](bool) { l.short_reply(QStringLiteral("BUSY-Telegramm empfangen."), false); },
        .hook_programmversion =
            [this](T_tele_programmversion& r) {
                version_ = r.name;
                listener_.version(r.name);
            },
        .hook_send_konfig = [this](T_tele_get_konfig_ZK3& r) { on_konfig(r); },
        .hook_send_sensorstatus = [this](T_tele_get_sensorstatus& r) { on_sensor_status(r); },
        .hook_xcode = [this](T_tele_xcode& r) { on_xcode(r); },
        .hook_fehlermeldung = [&l](T_tele_fehlermeldung r) { l.error_memory(r.code); },
    });
}

void ControllerFlows::check_tick() {
    if (const auto outcome = konfig_check_.tick()) listener_.check_result(*outcome);
}

void ControllerFlows::tests_step() {
    sensor_test_->tick_step();
    reception_test_->tick_step();
}

void ControllerFlows::frame(FrameEvent event, std::span<const std::uint8_t> bytes) {
    konfig_check_.frame_dropped(event, bytes);
}

void ControllerFlows::stop_tests() {
    sensor_test_->stop();
    reception_test_->stop();
}

// An entry carries the version text received last, which is empty until the first one has come.
void ControllerFlows::keep_history(const konfig_block_t& block, bool sent) {
    if (const auto failure = history_.keep_and_tell(block, sent, version_, clocks_.now()))
        listener_.notice(*failure);
}

// The raw record goes out first, so the listener hears even of one whose values do not convert. In
// that case a notice follows, and neither sensor_reading() nor the test sees it.
void ControllerFlows::on_sensor_status(const T_tele_get_sensorstatus& record) {
    listener_.sensor_status(record);
    SensorView view;
    try {
        view = make_sensor_view(record);
    } catch (const EConvertError& e) {
        listener_.notice(e.message() + u'.');
        return;
    }
    listener_.sensor_reading(view);
    if (sensor_test_->running()) log_sensor_answer(view);
}

void ControllerFlows::log_sensor_answer(const SensorView& view) {
    // The test itself decides whether an answer becomes a row, and the row count before and after
    // tells which: 7 then 8 reports a row, 7 then 7 reports nothing.
    const std::uint64_t rows = sensor_test_->rows_written();
    try {
        sensor_test_->log_answer(view);
    } catch (const EInOutError& e) {
        listener_.test_failed(file_failure_text(sensor_test_->log_file(), e));
        return;
    }
    if (sensor_test_->rows_written() != rows) listener_.test_row(view, last_stamp_);
}

void ControllerFlows::on_xcode(const T_tele_xcode& record) {
    // X-codes are passed on only while the reception test runs.
    if (!reception_test_->running()) return;
    try {
        const std::optional<XcodeShown> shown = reception_test_->hook_xcode(record, sensor_codes_);
        if (shown) listener_.xcode_named(*shown, last_stamp_);
    } catch (const EConvertError& e) {
        listener_.notice(e.message() + u'.');
    } catch (const EInOutError& e) {
        listener_.test_failed(file_failure_text(reception_test_->log_file(), e));
    }
}

// What follows a received configuration: the history; the check that waits
// for it; else the reception test hears of it and its rows name the X-codes.
void ControllerFlows::on_konfig(const T_tele_get_konfig_ZK3& record) {
    // The texts are read from a copy, so they stay the same through the calls below whatever
    // becomes of the record.
    const T_tele_get_konfig_ZK3 copy = record;
    // Filed before anyone can claim it, so a configuration taken by the listener or by the check
    // is in the history too.
    keep_history(konfig_block_from_texts(copy.Data), false);
    if (listener_.konfig_offered(copy.Data)) return;
    // taken alone decides that the configuration goes no further; an outcome and a late answer are
    // each reported only if present.
    if (const KonfigCheck::Taken answer = konfig_check_.take(copy.Data); answer.taken) {
        if (answer.outcome) listener_.check_result(*answer.outcome);
        if (answer.late) listener_.notice(konfig_late_notice(*answer.late, clocks_.clock().time));
        return;
    }
    // Told before the codes are built, so the test hears of the answer even when a text does not
    // convert. sensor_codes_ then keeps its former content.
    reception_test_->konfig_received();
    try {
        sensor_codes_ = build_sensor_codes(copy.Data);
    } catch (const EConvertError& e) {
        listener_.konfig_unreadable(e.message() + u'.');
        return;
    }
    listener_.konfig_received(copy.Data);
}
