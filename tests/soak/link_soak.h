#pragma once
// The program's link (port, receiver, decoders, hooks on the in-memory
// device) against the controller model on a noisy line, in driven ticks.
// Every frame the model sends is recorded as it left; every frame a hook
// sees is matched against that record in order, so a lost, doubled or
// altered frame shows up in the counts. A corrupted frame whose CRC fails
// must never reach a hook; one whose CRC still checks cannot be told from a
// good frame and is counted apart.

#include "sim/controller_model.h"

#include <cstdint>
#include <map>
#include <string>

struct LinkSoakOptions {
    std::uint64_t frames = 100000;  // frames the model sends, at least
    std::uint64_t seed = 1;
    SimFaults faults = default_faults();
    int xcode_interval_ms = 50;
    int tick_ms = 50;

    static SimFaults default_faults() {
        SimFaults f;
        f.corrupt_share = 0.1;
        f.split = true;
        f.noise = true;
        f.delay_ms = 120;
        return f;
    }
};

struct LinkSoakResult {
    std::uint64_t ticks = 0;
    std::uint64_t requests_sent = 0;
    std::uint64_t bytes_to_pc = 0;
    SimCounters model;  // the model's own counts

    std::uint64_t decoded = 0;            // hook calls
    std::uint64_t decoded_intact = 0;     // of those, equal to the next intact frame sent
    std::uint64_t corrupted_dropped = 0;  // corrupted frames whose CRC fails
    std::uint64_t corrupted_crc_ok = 0;   // corrupted frames whose CRC still checks
    std::uint64_t corrupted_passed = 0;   // of those, the ones that reached a hook
    std::uint64_t unexpected = 0;         // hook calls that match no frame sent
    std::uint64_t intact_lost = 0;        // intact frames no hook saw
    std::uint64_t corrupted_lost = 0;     // CRC-ok corrupted frames no hook saw
    std::map<int, std::uint64_t> hooks_by_type;
    std::uint64_t bytes_left = 0;  // still queued at the end

    // Every intact frame decoded exactly once, nothing else reached a hook
    // except corrupted frames the CRC let through (counted above).
    bool consistent() const;
    std::string report() const;
};

LinkSoakResult run_link_soak(const LinkSoakOptions& options);
