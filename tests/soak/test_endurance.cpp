// A short run of both endurance tests in the window against the model.

#include "endurance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Endurance, EveryAnswerBecomesOneRowInItsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EnduranceOptions options;
    options.ticks = 2000;
    options.xcode_interval_ms = 1000;
    options.folder = dir.path();
    options.ticks_per_period = 1000;
    options.rss_at = {};
    const EnduranceResult r = run_endurance(options);

    // Every tick polls and every poll is answered (the last one may still be
    // on the line).
    EXPECT_GE(r.sensor_requests, 2000u);
    EXPECT_GE(r.sensor_answers, 1999u);
    EXPECT_EQ(r.sensor_rows, r.sensor_answers);
    EXPECT_GE(r.xcodes, 99u);  // 100 s of model time
    EXPECT_EQ(r.xcode_rows, r.xcodes);
    EXPECT_EQ(r.boxes, 0u);
    EXPECT_TRUE(r.rows_match());
    ASSERT_EQ(r.periods.size(), 2u);
}

}  // namespace
