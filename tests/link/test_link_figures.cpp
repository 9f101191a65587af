/*
 * Feeds link figures by hand with request types, accepted and rejected frames, discarded bytes and
 * ticks, then compares the resulting counts. Requests of different types wait independently, and
 * an accepted frame settles the request its type belongs to. Comparing the whole struct also
 * catches a count that went up in the wrong place.
 */
#include "link/link_figures.h"

#include <gtest/gtest.h>

TEST(LinkFigures, EachRequestIsAnsweredByItsOwnReply) {
    struct Case {
        const char* name;
        std::uint8_t request;
        std::uint8_t answer;
    } cases[] = {{"version", 0x81, 5},           {"error memory", 0x82, 6},
                 {"konfig sent, ACK", 0x96, 2},  {"konfig sent, NAK", 0x96, 1},
                 {"konfig sent, BUSY", 0x96, 3}, {"konfig read", 0x97, 18},
                 {"sensor status", 0x98, 19}};
    // Request 0x96 appears three times because ACK, NAK and BUSY all settle it. The 100 ticks
    // after the answer are well past the limit of 20, so a request left open would show up as
    // unanswered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFigures f;
        f.request_sent(c.request);
        f.tick();
        f.frame_accepted(c.answer);
        for (int i = 0; i < 100; ++i) f.tick();
        EXPECT_EQ(f.counts(), (LinkCounts{.requests = 1, .answers = 1}));
    }
}

TEST(LinkFigures, ARequestIsUnansweredAfterTwentyTicksAndNotBefore) {
    LinkFigures f;
    f.request_sent(0x98);
    for (int i = 0; i < 19; ++i) f.tick();
    EXPECT_EQ(f.counts().unanswered, 0u);
    f.tick();
    EXPECT_EQ(f.counts().unanswered, 1u);
    // A late answer moves the miss to late: requests = in time + late + missed.
    f.frame_accepted(19);
    EXPECT_EQ(f.counts(), (LinkCounts{.requests = 1, .answers = 1, .unanswered = 0, .late = 1}));
}

TEST(LinkFigures, TheNextRequestOfTheSameKindMissesTheOneBefore) {
    LinkFigures f;
    f.request_sent(0x98);
    f.request_sent(0x81);  // another kind waits on its own
    f.request_sent(0x98);
    EXPECT_EQ(f.counts().unanswered, 1u);
    f.frame_accepted(19);
    f.frame_accepted(5);
    for (int i = 0; i < 40; ++i) f.tick();
    // The second 0x98 made the first a miss; frame 19 then answered the second and frame 5 the
    // 0x81. So 3 requests are 2 answers and 1 miss, with none late.
    EXPECT_EQ(f.counts(), (LinkCounts{.requests = 3, .answers = 2, .unanswered = 1}));
}

TEST(LinkFigures, ReportsOfTheReceiverGoToTheirOwnFigures) {
    LinkFigures f;
    f.frame_rejected(FrameEvent::CrcWrong);
    f.frame_rejected(FrameEvent::CrcWrong);
    f.frame_rejected(FrameEvent::CutOff);
    f.frame_rejected(FrameEvent::TooShort);
    f.bytes_discarded(3);
    f.bytes_discarded(4);
    f.frame_accepted(12);  // an X-code answers nothing
    EXPECT_EQ(f.counts(),
              (LinkCounts{.crc_wrong = 2, .cut_off = 1, .too_short = 1, .discarded_bytes = 7}));
    // This request is still open when reset is called; 40 ticks, twice the limit, show that it no
    // longer turns into a miss.
    f.request_sent(0x81);
    f.reset();
    for (int i = 0; i < 40; ++i) f.tick();
    EXPECT_EQ(f.counts(), LinkCounts{});
}
