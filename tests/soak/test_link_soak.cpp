/*
 * Checks the CRC step on its own first, then the whole link in driven runs whose counts must
 * balance. The parameterized runs turn on one line fault at a time and then the default mix, and
 * demand that what the model sent equals what the hooks saw. A last run adds start bytes to the
 * noise and demands the opposite verdict, which shows that the counts can fail.
 */
#include "link/telegramme.h"
#include "link_soak.h"

#include <gtest/gtest.h>

namespace {

std::uint16_t crc16_bitwise(std::uint16_t crc, std::uint8_t byte) {
    for (int i = 0; i < 8; ++i) {
        // The top bits of register and byte decide each round, most significant bit first. From
        // register 0, byte 0x01 shifts through seven rounds without effect, and the eighth yields
        // 0x1021.
        const bool differ = ((crc >> 15) & 1) != ((byte >> 7) & 1);
        crc = static_cast<std::uint16_t>(differ ? (crc << 1) ^ 0x1021 : crc << 1);
        byte = static_cast<std::uint8_t>(byte << 1);
    }
    return crc;
}

TEST(CrcStep, TableAgreesWithTheBitwiseRuleForEveryRegisterAndByte) {
    // The counters are 32 bits wide because a 16-bit one would wrap at 0xFFFF and never end the
    // loop. ASSERT stops at the first of the 16,777,216 pairs that differs.
    for (std::uint32_t crc = 0; crc <= 0xFFFF; ++crc)
        for (std::uint32_t byte = 0; byte <= 0xFF; ++byte)
            ASSERT_EQ(
                crc16_update(static_cast<std::uint16_t>(crc), static_cast<std::uint8_t>(byte)),
                crc16_bitwise(static_cast<std::uint16_t>(crc), static_cast<std::uint8_t>(byte)))
                << "register " << crc << " byte " << byte;
}

struct SoakCase {
    const char* name;
    SimFaults faults;
};

SimFaults faults(double corrupt, bool split, bool noise, int delay_ms) {
    SimFaults f;
    f.corrupt_share = corrupt;
    f.split = split;
    f.noise = noise;
    f.delay_ms = delay_ms;
    return f;
}

class LinkSoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(LinkSoak, EveryIntactFrameReachesItsHookOnceAndNoCorruptedOneDoes) {
    LinkSoakOptions options;
    options.frames = 5000;
    options.seed = 11;
    options.faults = GetParam().faults;
    const LinkSoakResult r = run_link_soak(options);
    SCOPED_TRACE(r.report());

    EXPECT_GE(r.model.frames_sent, 5000u);
    EXPECT_EQ(r.decoded_intact, r.model.frames_intact);
    EXPECT_EQ(r.intact_lost, 0u);
    EXPECT_EQ(r.unexpected, 0u);
    // One changed byte is a burst of at most 8 bits, which a 16-bit CRC
    // always detects.
    EXPECT_EQ(r.corrupted_crc_ok, 0u);
    EXPECT_EQ(r.corrupted_passed, 0u);
    EXPECT_EQ(r.corrupted_dropped, r.model.frames_corrupted);
    EXPECT_EQ(r.bytes_left, 0u);
    for (int type : {1, 2, 5, 6, 12, 18, 19}) {
        // Without this, a type the model never sent would pass the next comparison as 0 == 0.
        EXPECT_GT(r.model.intact_by_type[static_cast<std::size_t>(type)], 0u) << type;
        // A type no hook saw has no map entry, and at() would throw, so it counts as 0.
        EXPECT_EQ(r.hooks_by_type.count(type) ? r.hooks_by_type.at(type) : 0u,
                  r.model.intact_by_type[static_cast<std::size_t>(type)])
            << "type " << type;
    }
    EXPECT_TRUE(r.consistent());
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkSoak,
                         ::testing::Values(SoakCase{"clean", faults(0.0, false, false, 0)},
                                           SoakCase{"corrupt", faults(0.2, false, false, 0)},
                                           SoakCase{"split", faults(0.0, true, false, 0)},
                                           SoakCase{"noise", faults(0.0, false, true, 0)},
                                           SoakCase{"delay", faults(0.0, false, false, 300)},
                                           SoakCase{"all", LinkSoakOptions::default_faults()}),
                         [](const ::testing::TestParamInfo<SoakCase>& param_info) {
                             // GoogleTest appends this to the test's name, so it must be unique
                             // and free of spaces.
                             return param_info.param.name;
                         });

// The soak must be able to see a loss: with start bytes in the noise a false
// frame start swallows the frames behind it.
TEST(LinkSoakCheck, NoticesFramesLostToFalseStartBytes) {
    LinkSoakOptions options;
    options.frames = 5000;
    options.seed = 11;
    // The other faults stay at default_faults(), where noise is already on.
    options.faults.noise_start_bytes = true;
    const LinkSoakResult r = run_link_soak(options);
    SCOPED_TRACE(r.report());
    EXPECT_GT(r.intact_lost, 0u);
    EXPECT_EQ(r.unexpected, 0u);
    EXPECT_FALSE(r.consistent());
}

}  // namespace
