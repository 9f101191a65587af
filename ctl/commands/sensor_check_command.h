#pragma once
// zk3ctl sensor-check: the guided sensor check in a terminal. Each step is
// prompted on standard error; Enter skips it (a text typed before is its
// note), and lines typed before the first step skip the first steps in turn.
// A line per step and a summary, or with --json an object each. Exit 0 when
// every step passed, 3 when a step was interrupted or the check stopped
// (the line, not a sensor), 1 otherwise.

#include "ctl/commands/command.h"
#include "diag/sensor_check.h"

#include <deque>

class SensorCheckCommand : public Command {
  public:
    explicit SensorCheckCommand(CommandHost& host, CheckSettings settings = {});

    void begin() override;
    void tick() override;
    void sensor_status(const T_tele_get_sensorstatus& record) override;
    void input_line(const QString& line) override;
    void end_early(CommandEnd why) override;

  private:
    void step_begun(int step);
    void step_ended(const CheckStepResult& r);
    void finished();

    CheckSettings settings_;
    SensorCheck check_;
    std::deque<QString> early_lines_;  // typed before the first step began
    bool ending_early_ = false;        // the run ends it: the steps and the summary are said
};
