// zk3sim's control lines: what each sets in the model's sensor state, and
// the lines it refuses.

#include "sim/controller_model.h"
#include "sim/sim_control.h"

#include <gtest/gtest.h>

#include <string>

// Feeds text lines to the model and reads their effect from sensor_status(). A line pins one
// reading while the weather goes on beneath it, and "auto" releases it. apply_control_line()
// handles one whole line and returns ok and a text; ControlLines gathers bytes into lines first
// and reports each result through a callback.
TEST(SimControl, EachLineHoldsItsReading) {
    struct Case {
        const char* line;
        std::size_t index;
        int value;
    };
    // The index is the byte in the sensor status: direction, wind, the sun from N, O, S and W,
    // then rain. Case and surplus spaces make no difference.
    const Case cases[] = {
        {"wind 12", 1, 12},         {"direction 3", 0, 3}, {"direction 0", 0, 0},
        {"rain 1", 6, 0x80},        {"sun N 0", 2, 0},     {"sun o 77", 3, 77},
        {"  SUN S   255 ", 4, 255}, {"sun W 9", 5, 9},     {"wind 0", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ControllerModel model(5);
        model.advance(30'000);  // weather of its own first
        const ControlResult r = apply_control_line(model, QString::fromLatin1(c.line));
        EXPECT_TRUE(r.ok) << r.text.toStdString();
        // Rain is only bit 7 of its byte, so the other bits are masked out.
        EXPECT_EQ(model.sensor_status()[c.index] & (c.index == 6 ? 0x80 : 0xFF), c.value);
        // The weather goes on underneath; the held reading stays.
        model.advance(60'000);
        EXPECT_EQ(model.sensor_status()[c.index] & (c.index == 6 ? 0x80 : 0xFF), c.value);
    }
}

TEST(SimControl, AutoLetsTheWeatherShowAgain) {
    ControllerModel held(5), free(5);
    ASSERT_TRUE(apply_control_line(held, QStringLiteral("rain 1")).ok);
    ASSERT_TRUE(apply_control_line(held, QStringLiteral("wind 200")).ok);
    ASSERT_TRUE(apply_control_line(held, QStringLiteral("wind auto")).ok);
    ASSERT_TRUE(apply_control_line(held, QStringLiteral("rain auto")).ok);
    held.advance(10'000);
    free.advance(10'000);
    // The twin has the same seed and got no lines, so pinning and releasing must leave no trace in
    // the weather.
    EXPECT_EQ(held.sensor_status(), free.sensor_status());
}

TEST(SimControl, RefusesWhatItCannotDo) {
    for (const char* line : {"wind", "wind 256", "wind -1", "wind 1.5", "direction x", "rain 2",
                             "sun N", "sun X 3", "sun NO 3", "hail 3", "wind 3 4"}) {
        SCOPED_TRACE(line);
        ControllerModel model(5);
        const auto before = model.sensor_status();
        const ControlResult r = apply_control_line(model, QString::fromLatin1(line));
        EXPECT_FALSE(r.ok);
        // The answer opens with the trimmed line, so a user who sent several can tell which was
        // refused.
        EXPECT_TRUE(r.text.startsWith(QString::fromLatin1(line).trimmed())) << r.text.toStdString();
        EXPECT_EQ(model.sensor_status(), before);
    }
    ControllerModel model(5);
    EXPECT_TRUE(apply_control_line(model, QStringLiteral("   ")).text.isEmpty());
    EXPECT_TRUE(apply_control_line(model, QStringLiteral("# a comment")).ok);
}

TEST(SimControl, LinesArriveInPiecesAndOverlongOnesAreCutOff) {
    ControllerModel model(5);
    ControlLines lines;
    std::vector<ControlResult> told;
    const auto feed = [&](const std::string& bytes) {
        lines.feed(model, bytes.data(), bytes.size(),
                   [&](const ControlResult& r) { told.push_back(r); });
    };
    feed("wi");
    feed("nd 33\nsun N");
    // Only the finished line has taken effect; "sun N" waits for its newline.
    EXPECT_EQ(model.sensor_status()[1], 33);
    feed(" 4\n");
    EXPECT_EQ(model.sensor_status()[2], 4);
    feed(std::string(5000, 'x') + "\nwind 7\n");
    EXPECT_EQ(model.sensor_status()[1], 7);
    // The 5000 characters give a single result, and the line after them is read normally.
    ASSERT_EQ(told.size(), 4u);
    EXPECT_FALSE(told[2].ok);
    EXPECT_EQ(told[2].text, "line too long");
    EXPECT_EQ(told[3].text, "wind 7");
}
