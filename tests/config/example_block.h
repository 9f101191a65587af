#pragma once
// The block of the example page: every output "-", every box ticked, sun 50,
// delays 5 and 10, wind 40, storm 50, wind delay 5, Ethernet on.

#include "config/konfig_layout.h"

inline konfig_block_t example_block() {
    konfig_block_t b{};
    for (int r = 0; r < kKonfigRows; ++r) b[3 * r] = 26;
    b[39] = 255;
    b[40] = 248;
    for (int z = 0; z < kKonfigZones; ++z) b[41 + z] = 50;
    b[53] = 255;
    b[54] = 240;
    for (int z = 0; z < kKonfigZones; ++z) b[55 + z] = 40;
    b[67] = 50;
    b[68] = 255;
    b[69] = 248;
    for (int z = 0; z < kKonfigZones; ++z) {
        b[70 + 2 * z] = 5;
        b[71 + 2 * z] = 10;
    }
    b[94] = 5;
    b[95] = 128;
    return b;
}
