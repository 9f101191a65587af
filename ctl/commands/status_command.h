#pragma once
// zk3ctl status: one sensor status, a line per figure or one JSON object.

#include "ctl/commands/command.h"

class StatusCommand : public Command {
  public:
    using Command::Command;
    void begin() override;
    void sensor_reading(const SensorAnswer& reading) override;
};
