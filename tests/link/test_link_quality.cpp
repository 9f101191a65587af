/*
 * Plays scripted seconds of line traffic and checks the state LinkQuality gives and the figures it
 * holds for the last minute. Requests, answers and rejected frames go into LinkFigures; on each
 * tick its counts are handed to LinkQuality, which the script tells nothing else of the traffic.
 */
#include "link/link_quality.h"

#include "link/frame_observer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using State = LinkQuality::State;

// One sensor request a second on a driven line; each character of the
// script is one second: 'g' answered, 'd' its answer dropped on its CRC,
// 'm' no answer at all, '-' nothing asked.
struct DrivenLine {
    LinkFigures figures;
    LinkQuality quality;

    void tick() {
        figures.tick();
        quality.tick(figures.counts());
    }
    void run(const std::string& script) {
        for (char second : script) {
            if (second != '-') figures.request_sent(0x98);
            tick();
            if (second == 'g') figures.frame_accepted(19);
            if (second == 'd') figures.frame_rejected(FrameEvent::CrcWrong);
            // One tick has already run between the request and its answer, so counting from 1
            // makes each character last exactly kTicksPerSecond ticks.
            for (int t = 1; t < kTicksPerSecond; ++t) tick();
        }
    }
};

std::string times(int n, char c) {
    return std::string(static_cast<std::size_t>(n), c);
}

}  // namespace

// A third of the requests lost is Bad: 20 of 60, or 1 of the 3 in "gmg". 19 of 60 is Disturbed,
// and so is a single loss.
TEST(LinkQuality, TheMinuteDecidesTheState) {
    struct Case {
        const char* name;
        std::string script;
        State state;
    } cases[] = {
        {"all answered", times(60, 'g'), State::Good},
        {"nothing asked yet", "", State::Good},
        {"one answer dropped", times(30, 'g') + "d" + times(29, 'g'), State::Disturbed},
        {"one answer missed", "m" + times(59, 'g'), State::Disturbed},
        {"19 of 60 missed", times(19, 'm') + times(41, 'g'), State::Disturbed},
        {"20 of 60 missed", times(20, 'm') + times(40, 'g'), State::Bad},
        {"20 of 60 dropped", times(40, 'g') + times(20, 'd'), State::Bad},
        {"a third lost before a minute is full", "gmg", State::Bad},
        {"every answer missing", times(60, 'm'), State::Bad},
        {"losses older than a minute are forgotten", times(30, 'm') + times(60, 'g'), State::Good},
        {"losses just inside the minute count", times(30, 'm') + times(59, 'g'), State::Disturbed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenLine line;
        line.run(c.script);
        EXPECT_EQ(line.quality.state(), c.state);
    }
}

TEST(LinkQuality, TheMinuteHoldsItsFigures) {
    DrivenLine line;
    // 90 seconds are played, so the 30 missed ones at the start have left the minute.
    line.run(times(30, 'm') + times(50, 'g') + "dd" + times(8, 'g'));
    // The last minute: 20 answered, 2 dropped and then missed, 38 answered.
    const LinkQuality::Minute m = line.quality.minute();
    // A dropped answer counts as dropped and as unanswered, so answers and unanswered together
    // make the requests: 58 + 2 = 60.
    EXPECT_EQ(m,
              (LinkQuality::Minute{.requests = 60, .answers = 58, .dropped = 2, .unanswered = 2}));
    EXPECT_EQ(line.quality.state(), State::Disturbed);
}

TEST(LinkQuality, ANewConnectionAndAQuietMinuteStartAfresh) {
    DrivenLine line;
    line.run(times(10, 'm'));
    ASSERT_EQ(line.quality.state(), State::Bad);
    line.figures.reset();  // "Connect to ZK3"
    // One answered request gives Good only if the ten losses before the reset no longer count;
    // with them, 10 of 11 would be lost.
    line.run("g");
    EXPECT_EQ(line.quality.state(), State::Good);

    line.run(times(10, 'm'));
    ASSERT_EQ(line.quality.state(), State::Bad);
    line.quality.skip(60 * kTicksPerSecond);  // the window rested for a minute
    EXPECT_EQ(line.quality.state(), State::Good);
    EXPECT_EQ(line.quality.minute(), LinkQuality::Minute{});
}
