#pragma once
// zk3ctl analyze FILE: the figures of a past run from its CSV file, as the
// window's "Lauf öffnen…" shows them. No controller is asked.

#include "ctl/commands/command.h"

#include <QString>

#include <functional>

// Prints through out (a result line) and err (a message line); the exit status.
int run_analyze(const QString& path, bool json, const std::function<void(const QString&)>& out,
                const std::function<void(const QString&)>& err);

class AnalyzeCommand : public Command {
  public:
    using Command::Command;
    std::optional<int> at_once() override {
        return run_analyze(
            host_.file(), host_.json(), [this](const QString& l) { host_.out(l); },
            [this](const QString& l) { host_.err(l); });
    }
    void begin() override {}
};
