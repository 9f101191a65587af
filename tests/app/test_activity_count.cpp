#include "app/activity_count.h"

#include <gtest/gtest.h>

TEST(ActivityCount, LitForTenTicksAfterTheLastByte) {
    ActivityCount lamp;
    EXPECT_FALSE(lamp.lit());
    lamp.byte_received();
    for (int i = 0; i < 9; ++i) {
        lamp.tick();
        EXPECT_TRUE(lamp.lit()) << i;
    }
    lamp.byte_received();  // a later byte lights it for ten ticks again
    for (int i = 0; i < 9; ++i) lamp.tick();
    EXPECT_TRUE(lamp.lit());
    lamp.tick();
    EXPECT_FALSE(lamp.lit());
    lamp.tick();
    EXPECT_FALSE(lamp.lit());
}

TEST(ActivityCount, AnOpeningPutsItOut) {
    ActivityCount lamp;
    lamp.byte_received();
    lamp.port_opening();
    EXPECT_FALSE(lamp.lit());
    lamp.byte_received();  // the flush at the end of an opening reads again
    EXPECT_TRUE(lamp.lit());
}
