/*
 * Checks how a watch counts requests, answers and misses as ticks go by. A request becomes a miss
 * when its ticks run out or when the next request overtakes it. Calling answered() both records an
 * answer and tells whether a request was still waiting for it.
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
    // The answer ended the wait, so later ticks must not add a miss.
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
    // A late answer is counted as an answer but leaves the miss standing.
    EXPECT_FALSE(w.answered());
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_EQ(w.answers(), 1u);
}

TEST(AnswerWatch, NextRequestBeforeTheAnswerMissesTheFirst) {
    AnswerWatch w;
    w.sent();
    ticks(w, 3);
    w.sent();
    // The second sent() books the miss at once, after only 3 ticks; the answer then belongs to the
    // second request.
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_TRUE(w.answered());
    EXPECT_EQ(w.missed(), 1u);
    EXPECT_EQ(w.requests(), 2u);
}

TEST(AnswerWatch, ResetStartsFromZero) {
    AnswerWatch w;
    w.sent();
    ticks(w, AnswerWatch::kAnswerTicks);
    w.sent();
    w.reset();
    EXPECT_EQ(w.requests(), 0u);
    EXPECT_EQ(w.missed(), 0u);
    EXPECT_FALSE(w.waiting());
    ticks(w, 100);
    EXPECT_EQ(w.missed(), 0u);
}

}  // namespace
