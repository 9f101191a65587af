#pragma once
// Building frames and payloads in tests.

#include "link/frame.h"

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes frame(std::uint8_t type, const Bytes& payload = {}) {
    return make_frame(type, payload);
}

inline Bytes frame(TeleType type, const Bytes& payload = {}) {
    return make_frame(type, payload);
}

// The bytes of a text, one per character, as the controller sends them.
inline Bytes latin1(const char* text) {
    Bytes out;
    for (const char* p = text; *p; ++p) out.push_back(static_cast<std::uint8_t>(*p));
    return out;
}
