/*
 * Leads the user through the sensor check step by step. check_ holds the steps, their timing and
 * verdicts; this class passes it ticks, readings and entered lines, and prints what its callbacks
 * report. Instructions go to the error output and results to the normal one, so the two can be
 * separated. begin starts the check once, and finished prints the summary and normally ends the
 * command.
 */
#include "ctl/commands/sensor_check_command.h"

#include "ctl/ctl_options.h"
#include "link/answer_watch.h"

#include <algorithm>

// The callbacks capture this, so the command must not move. They are set before begin can start
// the check, so the first step is announced too.
SensorCheckCommand::SensorCheckCommand(CommandHost& host, CheckSettings settings)
    : Command(host),
      settings_(settings),
      check_([this] { host_.session().request_sensor_status(SensorAsker::Quiet); },
             [this] { return host_.stamp(); }) {
    check_.on_step_begun = [this](int step) { step_begun(step); };
    check_.on_step_ended = [this](const CheckStepResult& r) { step_ended(r); };
    check_.on_finished = [this] { finished(); };
}

// Asked again (a retry) the check goes on where it is.
void SensorCheckCommand::begin() {
    if (check_.started()) return;
    // Has to be set before start, which receives the settings.
    settings_.answer_wait_ticks = host_.answer_ticks(AnswerWatch::kAnswerTicks);
    check_.start(settings_);
    // Lines entered before the start are used up in the order they came, each passed to skip. The
    // check can end through these skips, and the loop then stops with any further lines unused.
    while (!early_lines_.empty() && check_.running()) {
        check_.skip(early_lines_.front());
        early_lines_.pop_front();
    }
}

void SensorCheckCommand::tick() {
    check_.tick();
    // Asked after the tick, because the tick may have finished the check. current() is
    // dereferenced below and counts on a step being under way.
    if (!check_.running() || !host_.draws_progress()) return;
    const CheckStepResult& r = check_.results()[static_cast<std::size_t>(*check_.current())];
    host_.progress(
        QStringLiteral("%1: %2, Ziel %3, noch %4 s")
            .arg(check_step_name(r.step), r.live_text(), r.target_text(check_.settings()))
            .arg(check_.seconds_left()));
}

void SensorCheckCommand::sensor_status(const T_tele_get_sensorstatus& record) {
    check_.reading(record);
}

// Before the start there is no step to skip, so the line waits in the queue for begin.
void SensorCheckCommand::input_line(const QString& line) {
    if (check_.started())
        check_.skip(line);
    else
        early_lines_.push_back(line);
}

// The step under way and the summary are said; the run then ends.
void SensorCheckCommand::end_early(CommandEnd why) {
    // A check not running has no step to close, so no second summary is printed.
    if (!check_.running()) return;
    // Set before the check is told to stop, because finished reads it and may be called from
    // within that call.
    ending_early_ = true;
    if (why == CommandEnd::LineLost)
        check_.line_lost(false);
    else
        check_.stop();
}

void SensorCheckCommand::step_begun(int step) {
    const auto s = static_cast<CheckStep>(step);
    // The target depends on the step and the settings, not on any reading, so a blank result with
    // its step filled in is enough to get the text. Steps count from 0 and are shown from 1: step
    // 0 reads "Schritt 1".
    CheckStepResult shown;
    shown.step = s;
    host_.err(QStringLiteral("Schritt %1 von %2: %3. %4 Ziel: %5. (Enter überspringt)")
                  .arg(step + 1)
                  .arg(kCheckSteps)
                  .arg(check_step_name(s), check_step_instruction(s),
                       shown.target_text(check_.settings())));
}

void SensorCheckCommand::step_ended(const CheckStepResult& r) {
    // Clears the progress text first, so that the result does not land behind it.
    if (host_.draws_progress()) host_.progress(QString());
    if (host_.json()) {
        // All keys are written for each step, even where a text is empty. The text line below
        // leaves out what is not there.
        host_.emit_json({{QStringLiteral("step"), check_step_name(r.step)},
                         {QStringLiteral("verdict"), verdict_text(r.verdict)},
                         {QStringLiteral("verdict_code"), verdict_code(r.verdict)},
                         {QStringLiteral("passed"), r.verdict == StepVerdict::Passed},
                         {QStringLiteral("target"), r.target_text(check_.settings())},
                         {QStringLiteral("start_value"), r.first_text()},
                         {QStringLiteral("reached"), r.reached_text()},
                         {QStringLiteral("seconds"), r.seconds()},
                         {QStringLiteral("reason"), r.reason},
                         {QStringLiteral("note"), r.note},
                         {QStringLiteral("date"), r.started.day.toString(Qt::ISODate)},
                         {QStringLiteral("time"), r.started.time}});
        return;
    }
    QString line = check_step_name(r.step) + QStringLiteral(": ") + verdict_text(r.verdict);
    if (!r.reason.isEmpty()) line += QStringLiteral(" (") + r.reason + u')';
    // Start and reached values appear only if there was a reading; a step skipped before the first
    // one shows just its verdict and seconds.
    if (r.first) line += QStringLiteral(", Start ") + r.first_text();
    if (r.last) line += QStringLiteral(", erreicht ") + r.reached_text();
    line += QStringLiteral(", %1 s").arg(r.seconds());
    if (!r.note.isEmpty()) line += QStringLiteral(", Notiz: ") + r.note;
    host_.out(line);
}

void SensorCheckCommand::finished() {
    const auto& results = check_.results();
    const auto count = [&results](StepVerdict v) {
        return static_cast<int>(
            std::count_if(results.begin(), results.end(),
                          [v](const CheckStepResult& r) { return r.verdict == v; }));
    };
    const bool all = check_.all_passed();
    if (host_.json()) {
        QJsonObject summary{{QStringLiteral("summary"), true},
                            {QStringLiteral("steps"), kCheckSteps},
                            {QStringLiteral("all_passed"), all}};
        // Each verdict gets its key even with a count of 0, so the summary has the same shape in
        // each run.
        for (const StepVerdict v :
             {StepVerdict::Passed, StepVerdict::Failed, StepVerdict::NotTestable,
              StepVerdict::Skipped, StepVerdict::Interrupted, StepVerdict::Stopped,
              StepVerdict::NotChecked})
            summary.insert(verdict_code(v), count(v));
        host_.emit_json(summary);
    } else {
        host_.out(QStringLiteral("Sensorprüfung: %1 von %2 bestanden")
                      .arg(count(StepVerdict::Passed))
                      .arg(kCheckSteps));
    }
    // The order decides: success first, then a check cut short, which counts as a missing
    // controller. What remains is a check that ran to its end without passing, for instance with
    // one step skipped, and gives kDisagreed.
    const int code = all                  ? ctl_exit::kDone
                     : check_.cut_short() ? ctl_exit::kNoController
                                          : ctl_exit::kDisagreed;
    // After end_early the summary is printed all the same, but the exit status is left to whoever
    // is ending the run.
    if (!ending_early_) host_.finish(code);
}
