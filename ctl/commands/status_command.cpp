/*
 * Asks the controller for one sensor status and prints it as a JSON object or as "name: value"
 * lines, then ends the command.
 */
#include "ctl/commands/status_command.h"

#include "ctl/ctl_json.h"
#include "diag/sensor_status.h"
#include "link/answer_watch.h"

void StatusCommand::begin() {
    host_.session().request_sensor_status();
    host_.expect_answer(AnswerWatch::kAnswerTicks);
}

void StatusCommand::sensor_reading(const SensorAnswer& reading) {
    // A reading that answer_came() turns down is neither printed nor ends the command.
    if (!host_.answer_came()) return;
    const SensorView& view = reading.view;
    const Timestamp when = host_.stamp();
    if (host_.json()) {
        host_.emit_json(sensor_json(view, when));
    } else {
        // Header and row are paired by position, so both must keep the same column order.
        const QStringList names = sensor_csv_header().split(u';');
        const QStringList values = sensor_csv_row(view, when).split(u';');
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            host_.out(names[i] + QStringLiteral(": ") + values[i]);
    }
    host_.finish(ctl_exit::kDone);
}
