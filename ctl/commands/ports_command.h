#pragma once
// zk3ctl ports: the port table, a line (or a JSON object) per port. No
// controller is asked.

#include "ctl/commands/command.h"

class PortsCommand : public Command {
  public:
    using Command::Command;
    std::optional<int> at_once() override;
    void begin() override {}
};
