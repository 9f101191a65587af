#include "link/silence_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Event = SilenceWatch::Event;

// Each character of a script is one tick: 's' a request sent (its answer
// due from then on), 'w' waiting for it, 'm' it was missed, 'h' a frame
// heard, '-' nothing due. Returns the events told, one letter each:
// 'B' silence began, 'E' ended.
std::string run(SilenceWatch& watch, const std::string& script) {
    std::string told;
    std::uint64_t missed = 0;
    bool due = false;
    for (char c : script) {
        if (c == 's') {
            watch.sent();
            due = true;
        }
        if (c == 'm') {
            ++missed;
            due = false;
        }
        if (c == 'h') {
            watch.heard();
            due = false;
        }
        if (c == '-') due = false;
        const Event e = watch.tick(due, missed);
        told += e == Event::Began ? "B" : e == Event::Ended ? "E" : "";
    }
    return told;
}

// Strings begin as std::string ("s"s): GCC 12 for MinGW at -O3 sees a false
// overlap in "literal" + std::string&& (-Wrestrict).
using namespace std::string_literals;

std::string times(int n, char c) {
    return std::string(static_cast<std::size_t>(n), c);
}

// A request answered within a second, or missed after it.
std::string missed_request() {
    return "s"s + times(18, 'w') + "m";
}

}  // namespace

TEST(SilenceWatch, ThreeSecondsDueOrThreeMissedInARowMakeSilence) {
    struct Case {
        const char* name;
        std::string script;
        std::string told;
    } cases[] = {
        {"answered requests", times(50, 's') + "h" + times(50, 'w') + "h", ""},
        {"two missed, then an answer", missed_request() + missed_request() + "h" + missed_request(),
         ""},
        {"three missed in a row",
         missed_request() + times(200, '-') + missed_request() + times(300, '-') + missed_request(),
         "B"},
        {"three seconds due without a frame", "s"s + times(59, 'w') + "w", "B"},
        {"just under three seconds due", "s"s + times(58, 'w'), ""},
        {"time without a request does not count", "s"s + times(30, '-') + "s"s + times(28, 'w'),
         ""},
        {"a garbled answer is heard, though its request is missed",
         "sh"s + times(18, 'w') + "m" + missed_request() + missed_request(), ""},
        {"the first frame ends it", missed_request() + missed_request() + missed_request() + "h",
         "BE"},
        {"a new silence after the answer",
         missed_request() + missed_request() + missed_request() + "h" + missed_request() +
             missed_request() + missed_request(),
         "BEB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SilenceWatch watch([] { return QStringLiteral("10:11:12"); });
        EXPECT_EQ(run(watch, c.script), c.told);
    }
}

TEST(SilenceWatch, SinceIsTheTimeOfTheFirstRequestLeftUnanswered) {
    int calls = 0;
    SilenceWatch watch([&calls] { return QStringLiteral("12:23:%1").arg(50 + calls++); });
    // Answered: each request after a frame takes the time anew.
    EXPECT_EQ(run(watch, "sh"), "");
    EXPECT_EQ(run(watch, missed_request() + missed_request() + missed_request()), "B");
    EXPECT_TRUE(watch.silent());
    EXPECT_EQ(watch.since(), "12:23:51");
    EXPECT_EQ(calls, 2) << "the clock is read once per request after a frame";
    EXPECT_EQ(run(watch, "h"), "E");
    EXPECT_FALSE(watch.silent());
}

TEST(SilenceWatch, AResetEndsItWithoutAWordAndTakesNewFiguresAsTheBaseline) {
    SilenceWatch watch([] { return QStringLiteral("10:11:12"); });
    EXPECT_EQ(run(watch, missed_request() + missed_request() + missed_request()), "B");
    watch.reset();
    EXPECT_FALSE(watch.silent());
    // The misses counted before the reset are not taken as new ones.
    EXPECT_EQ(watch.tick(false, 3), Event::None);
    EXPECT_EQ(watch.tick(false, 3), Event::None);
    EXPECT_FALSE(watch.silent());
    // Figures counted from zero (a new search) neither.
    EXPECT_EQ(watch.tick(false, 0), Event::None);
    EXPECT_EQ(watch.tick(false, 1), Event::None);
    EXPECT_FALSE(watch.silent());
}
