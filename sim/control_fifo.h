#pragma once
// zk3sim's control FIFO: lines that set the simulated weather. A missing
// name is made a FIFO here and removed at the end; an existing FIFO is
// used and left; anything else by the name is refused.

#include "sim/sim_control.h"

#include <string>

class ControlFifo {
  public:
    ControlFifo() = default;
    ~ControlFifo();
    ControlFifo(const ControlFifo&) = delete;
    ControlFifo& operator=(const ControlFifo&) = delete;

    // Empty, or why the FIFO cannot be used.
    std::string open(const std::string& path);
    // Applies the lines that have come, without waiting.
    void poll(ControllerModel& model);

  private:
    int fd_ = -1;
    std::string path_;
    bool made_ = false;
    ControlLines lines_;
};
