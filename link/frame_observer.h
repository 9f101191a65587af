#pragma once
// Whole frames as they cross the line, for the log panes and the trace file.

#include <cstdint>
#include <functional>
#include <span>

enum class FrameDirection {
    Sent,
    Received,  // start byte to CRC, the CRC checked
    Rejected,  // received whole, but its CRC did not check
};

using FrameObserver = std::function<void(FrameDirection, std::span<const std::uint8_t>)>;
