#include "ctl/commands/sensor_check_command.h"

#include "ctl/ctl_options.h"

#include <algorithm>

SensorCheckCommand::SensorCheckCommand(CommandHost& host, CheckSettings settings)
    : Command(host),
      settings_(settings),
      check_([this] { host_.session().request_sensor_status(SensorAsker::Quiet); },
             [this] { return host_.stamp(); }) {
    check_.on_step_begun = [this](int step) { step_begun(step); };
    check_.on_step_ended = [this](const CheckStepResult& r) { step_ended(r); };
    check_.on_finished = [this] { finished(); };
}

void SensorCheckCommand::begin() {
    check_.start(settings_);
}

void SensorCheckCommand::tick() {
    check_.tick();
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

void SensorCheckCommand::input_line(const QString& line) {
    check_.skip(line);
}

void SensorCheckCommand::step_begun(int step) {
    const auto s = static_cast<CheckStep>(step);
    CheckStepResult shown;
    shown.step = s;
    host_.err(QStringLiteral("Schritt %1 von %2: %3. %4 Ziel: %5. (Enter überspringt)")
                  .arg(step + 1)
                  .arg(kCheckSteps)
                  .arg(check_step_name(s), check_step_instruction(s),
                       shown.target_text(check_.settings())));
}

void SensorCheckCommand::step_ended(const CheckStepResult& r) {
    if (host_.draws_progress()) host_.progress(QString());
    if (host_.json()) {
        host_.emit_json({{QStringLiteral("step"), check_step_name(r.step)},
                         {QStringLiteral("verdict"), verdict_text(r.verdict)},
                         {QStringLiteral("verdict_code"), verdict_code(r.verdict)},
                         {QStringLiteral("passed"), r.verdict == StepVerdict::Passed},
                         {QStringLiteral("target"), r.target_text(check_.settings())},
                         {QStringLiteral("start_value"), r.first_text()},
                         {QStringLiteral("reached"), r.reached_text()},
                         {QStringLiteral("seconds"), r.seconds()},
                         {QStringLiteral("note"), r.note},
                         {QStringLiteral("date"), r.started.day.toString(Qt::ISODate)},
                         {QStringLiteral("time"), r.started.time}});
        return;
    }
    QString line = check_step_name(r.step) + QStringLiteral(": ") + verdict_text(r.verdict);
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
    if (host_.json())
        host_.emit_json({{QStringLiteral("summary"), true},
                         {QStringLiteral("steps"), kCheckSteps},
                         {QStringLiteral("passed"), count(StepVerdict::Passed)},
                         {QStringLiteral("failed"), count(StepVerdict::Failed)},
                         {QStringLiteral("skipped"), count(StepVerdict::Skipped)},
                         {QStringLiteral("all_passed"), all}});
    else
        host_.out(QStringLiteral("Sensorprüfung: %1 von %2 bestanden")
                      .arg(count(StepVerdict::Passed))
                      .arg(kCheckSteps));
    host_.finish(all ? ctl_exit::kDone : ctl_exit::kDisagreed, QString());
}
