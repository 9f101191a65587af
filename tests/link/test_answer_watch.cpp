/*
 * Drives an answer watch by hand with requests, ticks and answers and checks its counters. A
 * waiting request counts as missed when its ticks run out, when the next request is sent or when
 * it is given up. An answer arriving afterwards turns a miss into a late answer, so once nothing
 * is waiting, in time, late and missed add up to the requests.
 */
#include "link/answer_watch.h"

#include <gtest/gtest.h>

namespace {

void ticks(AnswerWatch& w, int n) {
    for (int i = 0; i < n; ++i) w.tick();
}

TEST(AnswerWatch, AnswerWithinTheLastTickIsNotMissed) {
    AnswerWatch w;
    w.sent();
    ticks(w, AnswerWatch::kAnswerTicks - 1);
    EXPECT_TRUE(w.waiting());
    EXPECT_TRUE(w.answered());
    ticks(w, 100);
    EXPECT_EQ(w.missed(), 0u);
    EXPECT_EQ(w.requests(), 1u);
    EXPECT_EQ(w.answers(), 1u);
}

TEST(AnswerWatch, MissedAtTwentyTicksAndNotBefore) {
    AnswerWatch w;
    w.sent();
    ticks(w, AnswerWatch::kAnswerTicks - 1);
    EXPECT_EQ(w.missed(), 0u);
    w.tick();
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_FALSE(w.waiting());
    // A late answer moves the miss to late; one nobody asked for is no answer to any.
    EXPECT_TRUE(w.answered());
    EXPECT_EQ(w.missed(), 0u);
    EXPECT_EQ(w.late(), 1u);
    // misses_counted keeps the miss that missed has just given back.
    EXPECT_EQ(w.misses_counted(), 1u);
    EXPECT_FALSE(w.answered());
    // answers also counts the reply that matched no request, so it can exceed requests.
    EXPECT_EQ(w.answers(), 2u);
    EXPECT_EQ(w.in_time() + w.late() + w.missed(), w.requests());
}

// A controller that stalls, then answers everything at once: every answer
// moves a miss to late, and the figures add up.
TEST(AnswerWatch, ABurstOfLateAnswersAfterAStallAddsUp) {
    AnswerWatch w;
    // Requests follow at half the time limit, so none runs out by ticks; each new one makes the
    // one before it a miss. After 45 requests that is 44 misses, with the last still waiting.
    for (int i = 0; i < 45; ++i) {
        w.sent();
        ticks(w, AnswerWatch::kAnswerTicks / 2);
    }
    EXPECT_EQ(w.missed(), 44u);
    for (int i = 0; i < 45; ++i) EXPECT_TRUE(w.answered());
    EXPECT_EQ(w.in_time(), 1u);
    EXPECT_EQ(w.late(), 44u);
    EXPECT_EQ(w.missed(), 0u);
    EXPECT_EQ(w.in_time() + w.late() + w.missed(), w.requests());
    EXPECT_FALSE(w.answered()) << "the 46th answers nothing";
    w.sent();
    w.give_up();
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_FALSE(w.waiting());
}

TEST(AnswerWatch, NextRequestBeforeTheAnswerMissesTheFirst) {
    AnswerWatch w;
    w.sent();
    ticks(w, 3);
    w.sent();
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_TRUE(w.answered());
    // The answer goes to the waiting second request, so the first stays missed and does not become
    // late.
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_EQ(w.requests(), 2u);
}

TEST(AnswerWatch, ResetStartsFromZero) {
    AnswerWatch w;
    w.sent();
    ticks(w, AnswerWatch::kAnswerTicks);
    // Leaves a request open at the reset; the 100 ticks below show that the wait is dropped along
    // with the counters.
    w.sent();
    w.reset();
    EXPECT_EQ(w.requests(), 0u);
    EXPECT_EQ(w.missed(), 0u);
    EXPECT_FALSE(w.waiting());
    ticks(w, 100);
    EXPECT_EQ(w.missed(), 0u);
}

}  // namespace
