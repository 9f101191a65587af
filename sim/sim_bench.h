#pragma once
// The model on its line: what goes either way, paced or not, and the
// unplugging and plugging in again on their times.

#include "sim/control_fifo.h"
#include "sim/controller_model.h"
#include "sim/line_pace.h"
#include "sim/sim_line.h"
#include "sim/sim_options.h"

#include <chrono>
#include <cstdint>
#include <vector>

// SIGINT and SIGTERM end SimBench::serve; SIGPIPE is ignored.
void install_stop_signals();

class SimBench {
  public:
    SimBench(const SimOptions& opt, ControlFifo& control, SimLine& line);
    SimBench(const SimBench&) = delete;
    SimBench& operator=(const SimBench&) = delete;

    // Until SIGINT or SIGTERM.
    void serve();

    const SimCounters& counters() const { return model_.counters(); }

  private:
    using Clock = std::chrono::steady_clock;

    void announce();
    void from_model(const std::vector<std::uint8_t>& bytes);
    void to_pending(const std::vector<std::uint8_t>& bytes);
    // True when the tool has sent bytes.
    bool wait_for_line();
    void read_from_tool();
    void advance_model(Clock::time_point now);
    void write_to_tool();
    // Like an adapter taken out, the device is gone until plugged in again.
    void unplug();
    void replug();

    const SimOptions& opt_;
    ControlFifo& control_;
    SimLine& line_;
    ControllerModel model_;
    // With --line-rate every byte in either direction waits for its time on the wire.
    LinePace to_tool_;
    LinePace from_tool_;
    std::vector<std::uint8_t> pending_;
    Clock::time_point last_;
    Clock::time_point unplug_at_;
    Clock::time_point replug_at_;
    bool unplugged_ = false;
    bool replugged_ = false;
};

// What a run did, for comparing with the figures the tool shows.
void report_counters(const SimCounters& c);
