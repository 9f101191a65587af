/*
 * Checks that hex2 pads to two digits and uses capitals.
 */
#include "link/konvert.h"

#include <gtest/gtest.h>

TEST(Hex2, TwoUpperCaseDigits) {
    EXPECT_EQ(hex2(0), "00");
    EXPECT_EQ(hex2(0x1a), "1A");
    EXPECT_EQ(hex2(255), "FF");
}
