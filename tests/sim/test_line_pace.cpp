// The simulator's line pace: 3840 bytes a second, each byte out once its
// last bit has passed, bytes put while the line is busy behind the others.

#include "sim/line_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int64_t kByte = LinePace::kByteNs;
const std::vector<std::uint8_t> kVersionRequest{0xA5, 0x81, 0x00, 0x35, 0xA6};

}  // namespace

TEST(LinePace, ABytesTimeIsATenthOf38400BitsASecond) {
    EXPECT_EQ(kByte, 260417);
    // 3840 bytes take a second, rounded up by under a nanosecond a byte.
    EXPECT_GE(3840 * kByte, 1'000'000'000);
    EXPECT_LT(3840 * kByte, 1'000'000'000 + 3840);
}

TEST(LinePace, EachByteArrivesWhenItsLastBitHasPassed) {
    LinePace line;
    EXPECT_EQ(line.next_due(), std::nullopt);
    line.put(kVersionRequest, 1000);
    EXPECT_EQ(line.next_due(), 1000 + kByte);
    EXPECT_TRUE(line.take(1000 + kByte - 1).empty());
    EXPECT_EQ(line.take(1000 + kByte), std::vector<std::uint8_t>{0xA5});
    EXPECT_EQ(line.take(1000 + 4 * kByte), (std::vector<std::uint8_t>{0x81, 0x00, 0x35}));
    EXPECT_TRUE(line.take(1000 + 5 * kByte - 1).empty());
    EXPECT_EQ(line.take(1000 + 5 * kByte), std::vector<std::uint8_t>{0xA6});
    EXPECT_EQ(line.next_due(), std::nullopt);
}

TEST(LinePace, BytesPutWhileTheLineIsBusyFollowTheOthers) {
    const struct {
        const char* what;
        std::int64_t second_put;
        std::int64_t last_due;
    } cases[] = {
        {"put at once", 0, 10 * kByte},
        {"put while the first frame is on the line", 3 * kByte, 10 * kByte},
        {"put just as the line fell idle", 5 * kByte, 10 * kByte},
        {"put after the line was idle", 8 * kByte, 13 * kByte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinePace line;
        line.put(kVersionRequest, 0);
        std::vector<std::uint8_t> got = line.take(c.second_put);
        line.put(kVersionRequest, c.second_put);
        const std::vector<std::uint8_t> before = line.take(c.last_due - 1);
        got.insert(got.end(), before.begin(), before.end());
        EXPECT_EQ(got.size(), 9u);
        EXPECT_EQ(line.take(c.last_due), std::vector<std::uint8_t>{0xA6});
    }
}
