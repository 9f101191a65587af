/*
 * Puts the questions of Ask to the controller one at a time and gathers the answers in readings_.
 * An answer method or an expired tick() leads on through next(), which calls on_done after the
 * last question. at_ holds the question under way, so an answer that nobody is waiting for is
 * refused with false.
 */
#include "report/report_reader.h"

#include "config/konfig_check.h"
#include "link/answer_watch.h"

ReportReader::ReportReader(Send send, Clock clock)
    : send_(std::move(send)), clock_(std::move(clock)) {}

int ReportReader::answer_ticks(Ask ask) {
    return ask == Ask::Konfig ? KonfigCheck::kAnswerTicks : AnswerWatch::kAnswerTicks;
}

void ReportReader::start() {
    readings_ = ReportReadings{};
    ask(Ask::Version);
}

void ReportReader::ask(Ask what) {
    at_ = what;
    ticks_left_ = answer_ticks(what);
    send_(what);
}

void ReportReader::next() {
    // Needs a request under way. The order of Ask is the order of sending, and SensorStatus must
    // stay its last value.
    const Ask done = *at_;
    if (done == Ask::SensorStatus) {
        // Emptied before the callback, which thus finds running() false.
        at_.reset();
        if (on_done) on_done();
        return;
    }
    ask(static_cast<Ask>(static_cast<int>(done) + 1));
}

void ReportReader::tick() {
    if (!running()) return;
    if (--ticks_left_ > 0) return;
    if (ask_again && ask_again(*at_))
        ask(*at_);
    else
        next();
}

bool ReportReader::version(const QString& name) {
    if (!awaiting(Ask::Version)) return false;
    readings_.version = name;
    next();
    return true;
}

bool ReportReader::error_memory(int code) {
    if (!awaiting(Ask::ErrorMemory)) return false;
    readings_.error_code = code;
    next();
    return true;
}

bool ReportReader::konfig(const konfig_block_t& block) {
    if (!awaiting(Ask::Konfig)) return false;
    readings_.konfig = block;
    next();
    return true;
}

bool ReportReader::sensor_status(const T_tele_get_sensorstatus& record) {
    if (!awaiting(Ask::SensorStatus)) return false;
    readings_.sensor = record;
    readings_.sensor_time = clock_();
    next();
    return true;
}
