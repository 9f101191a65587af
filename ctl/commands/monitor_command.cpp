/*
 * Prints the frames on the line as they pass, as trace text or as JSON objects, and times the run.
 * The clock starts in begin and is stopped by summary; the counts are taken from the link's own
 * figures, not from the frames seen here.
 */
#include "ctl/commands/monitor_command.h"

#include "ctl/ctl_json.h"
#include "diag/live_figures.h"
#include "files/frame_trace.h"
#include "session/link_texts.h"

#include <QJsonArray>

void MonitorCommand::frame(FrameEvent event, std::span<const std::uint8_t> bytes) {
    // Skipped events are not shown, and frames that still arrive after the command has ended add
    // nothing to its output.
    if (event == FrameEvent::Skipped || host_.ended()) return;
    const QDateTime when = host_.now();
    const QString line = FrameTrace::line(when, event, bytes);
    if (!host_.json()) {
        host_.out(line);
        return;
    }
    QJsonArray numbers;
    // JSON gets plain decimal numbers: a byte 0x1F becomes 31.
    for (const std::uint8_t b : bytes) numbers.append(b);
    // Only Sent counts as tx; each other event shown is rx. The event key keeps the finer
    // distinction.
    host_.emit_json({{QStringLiteral("time"), iso_time_text(when)},
                     {QStringLiteral("direction"),
                      event == FrameEvent::Sent ? QStringLiteral("tx") : QStringLiteral("rx")},
                     {QStringLiteral("event"), QLatin1String(event_key(event))},
                     {QStringLiteral("bytes"), numbers}});
}

// Reads clock and counts afresh at each call, while both are still moving.
QString MonitorCommand::progress_text() const {
    return running_time_text(time_.ms()) + QStringLiteral("  ") +
           link_status_text(host_.link().figures().counts());
}

void MonitorCommand::summary() {
    // Stopped before it is read, and read once, so that running_time and running_seconds describe
    // the same moment. 90500 ms gives 90 whole seconds.
    time_.stop();
    const std::int64_t ms = time_.ms();
    const LinkCounts c = host_.link().figures().counts();
    if (host_.json())
        host_.emit_json({{QStringLiteral("summary"), true},
                         {QStringLiteral("running_time"), running_time_text(ms)},
                         {QStringLiteral("running_seconds"), static_cast<qint64>(ms / 1000)},
                         {QStringLiteral("requests"), static_cast<qint64>(c.requests)},
                         {QStringLiteral("answers"), static_cast<qint64>(c.answers)},
                         {QStringLiteral("answers_missed"), static_cast<qint64>(c.unanswered)}});
    else
        host_.out(QStringLiteral("Laufzeit ") + running_time_text(ms) + QStringLiteral(" | ") +
                  link_status_text(c));
}
