/*
 * Stamps each byte with the time its last bit has passed and releases it from then on.
 */
#include "sim/line_pace.h"

#include <algorithm>

void LinePace::put(std::span<const std::uint8_t> bytes, std::int64_t now) {
    // After a pause busy_until_ lies in the past and the line starts afresh from now; otherwise
    // new bytes queue behind it.
    std::int64_t at = busy_until_ ? std::max(*busy_until_, now) : now;
    for (const std::uint8_t b : bytes) {
        at += kByteNs;
        on_line_.emplace_back(at, b);
    }
    if (!bytes.empty()) busy_until_ = at;
}

std::vector<std::uint8_t> LinePace::take(std::int64_t now) {
    std::vector<std::uint8_t> out;
    while (!on_line_.empty() && on_line_.front().first <= now) {
        out.push_back(on_line_.front().second);
        on_line_.pop_front();
    }
    return out;
}

std::optional<std::int64_t> LinePace::next_due() const {
    if (on_line_.empty()) return std::nullopt;
    return on_line_.front().first;
}
