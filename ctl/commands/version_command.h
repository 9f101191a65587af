#pragma once
// zk3ctl version: the version text the controller answered the search with.

#include "ctl/commands/command.h"

class VersionCommand : public Command {
  public:
    using Command::Command;
    void begin() override;
};
