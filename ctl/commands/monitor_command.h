#pragma once
// zk3ctl monitor: every frame on the line, a line (or a JSON object) each,
// until SIGINT, SIGTERM or --duration, then the line's figures.

#include "ctl/commands/command.h"
#include "link/link_figures.h"

class MonitorCommand : public Command {
  public:
    explicit MonitorCommand(CommandHost& host) : Command(host), time_(host.monotonic()) {}
    void begin() override { time_.start(); }
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override;
    bool long_run() const override { return true; }
    std::int64_t running_ms() const override { return time_.ms(); }
    QString progress_text() const override;
    void summary() override;

  private:
    RunTimer time_;
};
