#pragma once
// zk3ctl error-memory: the code in the controller's error memory and its name.

#include "ctl/commands/command.h"

class ErrorMemoryCommand : public Command {
  public:
    using Command::Command;
    void begin() override;
    void error_memory(std::uint8_t answered) override;
};
