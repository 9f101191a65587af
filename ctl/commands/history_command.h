#pragma once
// zk3ctl history: the history of configurations, newest first, from the
// folder given with --history or else the window's, beside its settings.

#include "ctl/commands/command.h"

#include <QJsonObject>
#include <QString>

#include <functional>

// The window's history folder, as zk3konfig's settings place it.
QString window_history_folder();

// Prints one line (or JSON object) per file; the exit status.
// With emit_object, each JSON object goes there instead, as the command's own.
int run_history_list(const QString& folder, bool json,
                     const std::function<void(const QString&)>& out,
                     const std::function<void(const QJsonObject&)>& emit_object = {});

class HistoryCommand : public Command {
  public:
    using Command::Command;
    std::optional<int> at_once() override {
        const QString& folder = host_.options().history;
        return run_history_list(
            folder.isEmpty() ? window_history_folder() : folder, host_.json(),
            [this](const QString& l) { host_.out(l); },
            [this](const QJsonObject& o) { host_.emit_json(o); });
    }
    void begin() override {}
};
