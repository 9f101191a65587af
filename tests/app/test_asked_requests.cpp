/*
 * Checks how AskedRequests turns an unanswered request into a notice. Each test plays the link by
 * hand: it tells LinkFigures of a request, hands the same request's text and time to
 * AskedRequests, then advances the ticks and collects what take_missed returns.
 */
#include "app/asked_requests.h"

#include <gtest/gtest.h>

namespace {

using Kind = LinkFigures::RequestKind;

}  // namespace

TEST(AskedRequests, AMissedRequestBecomesANoticeWhenItsWatchGivesUp) {
    struct Case {
        const char* name;
        std::uint8_t answer;  // 0: none
        int answer_after;     // ticks
        bool notice;
    } cases[] = {
        {"answered at once", 19, 0, false},
        {"answered in the last tick of the watch", 19, AnswerWatch::kAnswerTicks - 1, false},
        {"not answered", 0, 0, true},
        {"only another kind answered", 5, 3, true},
        {"answered too late", 19, AnswerWatch::kAnswerTicks + 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFigures figures;
        AskedRequests asked;
        figures.request_sent(0x98);
        asked.asked(figures, Kind::SensorStatus, "Sende Get Sensorstatus", "12:03:44");
        QStringList notices;
        // Goes on well past the end of the watch, so a notice given twice would show up in the
        // list and fail the comparison.
        for (int t = 0; t < 3 * AnswerWatch::kAnswerTicks; ++t) {
            // The answer comes before the tick is counted. One at t = kAnswerTicks - 1 is
            // therefore still in time, though an unanswered request gives its notice at that same
            // t.
            if (c.answer != 0 && t == c.answer_after) figures.frame_accepted(c.answer);
            figures.tick();
            const QStringList now = asked.take_missed(figures);
            if (!now.isEmpty()) {
                EXPECT_EQ(t, AnswerWatch::kAnswerTicks - 1) << "when the watch ends";
            }
            notices += now;
        }
        EXPECT_EQ(notices, c.notice
                               ? QStringList{"Keine Antwort auf Sende Get Sensorstatus (12:03:44)"}
                               : QStringList{});
    }
}

TEST(AskedRequests, AnOvertakenRequestIsForgottenAndANewConnectionForgetsAll) {
    LinkFigures figures;
    AskedRequests asked;
    figures.request_sent(0x98);
    asked.asked(figures, Kind::SensorStatus, "Sende Get Sensorstatus", "10:00:00");
    figures.tick();
    // Sent without a call to asked, so no text belongs to it and its own timeout must not bring up
    // the first request's text.
    figures.request_sent(0x98);  // the sensor test's next request
    for (int t = 0; t < 2 * AnswerWatch::kAnswerTicks; ++t) {
        figures.tick();
        EXPECT_TRUE(asked.take_missed(figures).isEmpty()) << t;
    }

    figures.request_sent(0x82);
    asked.asked(figures, Kind::ErrorMemory, "Sende Get Fehlerspeicher", "10:00:02");
    // Only the figures are reset; asked has to notice this by itself when take_missed is called
    // after the watch's time.
    figures.reset();
    for (int t = 0; t < 2 * AnswerWatch::kAnswerTicks; ++t) figures.tick();
    EXPECT_TRUE(asked.take_missed(figures).isEmpty());
}
