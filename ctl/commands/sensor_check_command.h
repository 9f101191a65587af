#pragma once
// zk3ctl sensor-check: the guided sensor check in a terminal. Each step is
// prompted on standard error; Enter skips it (a text typed before is its
// note). A line per step and a summary, or with --json an object each.
// Exit 0 when every step passed, 1 otherwise.

#include "ctl/commands/command.h"
#include "diag/sensor_check.h"

class SensorCheckCommand : public Command {
  public:
    explicit SensorCheckCommand(CommandHost& host, CheckSettings settings = {});

    void begin() override;
    void tick() override;
    void sensor_status(const T_tele_get_sensorstatus& record) override;
    void input_line(const QString& line) override;

  private:
    void step_begun(int step);
    void step_ended(const CheckStepResult& r);
    void finished();

    CheckSettings settings_;
    SensorCheck check_;
};
