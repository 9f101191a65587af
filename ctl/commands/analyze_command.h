#pragma once
// zk3ctl analyze FILE: run_analyze as a command.

#include "ctl/commands/analyze.h"
#include "ctl/commands/command.h"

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
