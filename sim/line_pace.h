#pragma once
// The pace of the controller's line, 38400 bit/s 8N1: ten bits a byte, 3840
// bytes a second. Bytes handed to it come out once their last bit has
// passed, one after the other. Times are nanoseconds on a steady clock.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class LinePace {
  public:
    static constexpr std::int64_t kBytesPerSecond = 3840;
    // Rounded up: never faster than the line.
    static constexpr std::int64_t kByteNs = (1'000'000'000 + kBytesPerSecond - 1) / kBytesPerSecond;

    // Bytes put on the line at `now`; they follow what is still on it.
    void put(std::span<const std::uint8_t> bytes, std::int64_t now);
    // The bytes that have arrived by `now`, in order.
    std::vector<std::uint8_t> take(std::int64_t now);
    // When the next byte arrives; nothing when the line is empty.
    std::optional<std::int64_t> next_due() const;

  private:
    std::deque<std::pair<std::int64_t, std::uint8_t>> on_line_;  // arrival time, byte
    std::optional<std::int64_t> busy_until_;
};
