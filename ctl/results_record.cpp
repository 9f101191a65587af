/*
 * Collects what one run did and turns it into a single JSON line. Each command is built up in
 * current_ between its begin and its end, and only the end moves it into commands_. Results and
 * output that come outside such a pair are dropped.
 */
#include "ctl/results_record.h"

#include "ctl/ctl_json.h"

#include <QJsonDocument>

void ResultsRecord::command_began(int line, const QString& text) {
    // Replaces a command that was begun but not ended; that one does not reach the record.
    current_ = QJsonObject{{QStringLiteral("command"), text}};
    if (line > 0) current_->insert(QStringLiteral("line"), line);
}

void ResultsRecord::result(const QJsonObject& object) {
    if (!current_) return;
    // value() gives a copy, so the longer array has to be inserted again to take effect.
    QJsonArray results = current_->value(QStringLiteral("results")).toArray();
    results.append(object);
    current_->insert(QStringLiteral("results"), results);
}

void ResultsRecord::output(const QString& line) {
    if (!current_) return;
    QJsonArray lines = current_->value(QStringLiteral("output")).toArray();
    lines.append(line);
    current_->insert(QStringLiteral("output"), lines);
}

void ResultsRecord::command_ended(int exit_code, std::optional<CtlReason> reason,
                                  const QString& error) {
    if (!current_) return;
    current_->insert(QStringLiteral("exit"), exit_code);
    if (reason && exit_code != 0) {
        current_->insert(QStringLiteral("reason"), QLatin1String(reason_key(*reason)));
        // Later successes leave this standing, so the run reports the reason of its last command
        // that failed with one.
        reason_ = reason;
    }
    if (!error.isEmpty()) current_->insert(QStringLiteral("error"), error);
    commands_.append(*current_);
    current_.reset();
}

void ResultsRecord::event(const char* name, const QDateTime& at) {
    events_.append(QJsonObject{{QStringLiteral("event"), QLatin1String(name)},
                               {QStringLiteral("at"), iso_offset_time(at)}});
}

QByteArray ResultsRecord::line(int exit_code, const QJsonValue& port, const QString& unit,
                               const QDateTime& ended) const {
    QJsonObject o{{QStringLiteral("ended"), iso_offset_time(ended)},
                  {QStringLiteral("exit"), exit_code},
                  {QStringLiteral("commands"), commands_}};
    // A run can fail without a command having given a reason; then the exit status supplies it.
    if (exit_code != 0)
        o.insert(QStringLiteral("reason"),
                 QLatin1String(reason_key(reason_.value_or(reason_of_exit(exit_code)))));
    if (!events_.isEmpty()) o.insert(QStringLiteral("events"), events_);
    if (!konfig_.isEmpty()) o.insert(QStringLiteral("konfig"), konfig_);
    stamp_json(o, started_, port, unit);
    // Compact JSON escapes line breaks inside strings, so the one added here is the only one.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
