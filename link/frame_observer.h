#pragma once
// What crosses the line, frame by frame: for the log panes, the trace file
// and the link's figures.

#include <cstdint>
#include <functional>
#include <span>

enum class FrameEvent {
    Sent,      // a whole frame went out, start byte to CRC
    Received,  // whole, its CRC checked, long enough for its type: decoded next
    CrcWrong,  // whole, but its CRC did not check: dropped
    TooShort,  // its CRC checked, but shorter than its type's payload: dropped
    CutOff,    // the rest did not come in time: its header, dropped
    Skipped,   // a byte before a start byte, discarded while searching
};

using FrameObserver = std::function<void(FrameEvent, std::span<const std::uint8_t>)>;
