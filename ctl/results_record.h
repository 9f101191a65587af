#pragma once
// A station's record of one run, appended as one JSON line to its results
// file: the unit, when and where, each command with its outcome and what it
// printed, the line's outages, the exit status and its reason.

#include "ctl/ctl_reasons.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class ResultsRecord {
  public:
    explicit ResultsRecord(const QDateTime& started) : started_(started) {}

    // A command begins: its batch line (0 when none) and its words.
    void command_began(int line, const QString& text);
    // What the command printed: its JSON results, or its lines of text.
    void result(const QJsonObject& object);
    void output(const QString& line);
    // The command ended: its exit status, and the reason and message when it failed.
    void command_ended(int exit_code, std::optional<CtlReason> reason, const QString& error);
    // line_lost, line_back: what happened to the line, and when.
    void event(const char* name, const QDateTime& at);
    // What is known of the unit's configuration after a send that was cut.
    void set_konfig(const QString& state) { konfig_ = state; }

    // The whole record, ended now, as one line with its line end.
    QByteArray line(int exit_code, const QJsonValue& port, const QString& unit,
                    const QDateTime& ended) const;

  private:
    QDateTime started_;
    QJsonArray commands_;
    std::optional<QJsonObject> current_;
    QJsonArray events_;
    QString konfig_;
    std::optional<CtlReason> reason_;
};
