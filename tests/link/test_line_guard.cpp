#include "link/line_guard.h"
#include "support/link_rig.h"

#include <gtest/gtest.h>

namespace {

using Event = LineGuard::Event;

const Bytes kVersionRequest = {0xA5, 0x81, 0x00, 0x35, 0xA6};

Bytes version(const std::string& text) {
    return frame(5, Bytes(text.begin(), text.end()));
}

// A connection on port 0 of the in-memory line, watched by a guard that asks
// through the rig's sender; the version hook feeds the guard.
struct GuardRig : LinkRig {
    LineGuard guard{uart, [this] { tele.sender.tele_get_programmversion(); }};

    GuardRig() {
        tele.install_hooks({.hook_programmversion = [this](T_tele_programmversion& r) {
            guard.version_received(r.name);
        }});
        guard.watch();
    }
    Event tick() {
        LinkRig::tick();
        return guard.tick();
    }
    // Ticks until an event, at most n ticks; the event and the ticks taken.
    std::pair<Event, int> run(int n) {
        for (int i = 1; i <= n; ++i)
            if (const Event e = tick(); e != Event::None) return {e, i};
        return {Event::None, n};
    }
};

}  // namespace

TEST(LineGuard, AGoodLineIsLeftAlone) {
    GuardRig rig;
    rig.queue(frame(2, {}));
    EXPECT_EQ(rig.run(2000).first, Event::None);
    EXPECT_EQ(rig.dev->resets, 1);
    EXPECT_TRUE(rig.dev->from_pc.empty());
    EXPECT_TRUE(rig.dev->is_open);
}

TEST(LineGuard, LostLineIsReleasedAndAskedAgainOnceASecondUntilTheControllerAnswers) {
    GuardRig rig;
    rig.dev->unplug();
    EXPECT_EQ(rig.tick(), Event::Lost);
    EXPECT_FALSE(rig.dev->is_open);
    EXPECT_TRUE(rig.guard.interrupted());

    // Gone: each second one attempt to open, nothing sent.
    EXPECT_EQ(rig.run(59).first, Event::None);
    EXPECT_EQ(rig.dev->resets, 1);
    rig.dev->replug();
    EXPECT_EQ(rig.run(1).first, Event::None);
    EXPECT_EQ(rig.dev->resets, 2) << "the attempt of the third second";
    EXPECT_EQ(rig.dev->from_pc, kVersionRequest);

    // An answer that is not the controller's keeps the outage.
    rig.queue(version("XY1"));
    EXPECT_EQ(rig.run(20).first, Event::None);
    EXPECT_EQ(rig.dev->resets, 3);

    rig.queue(version("ZK3 V1.07"));
    EXPECT_EQ(rig.tick(), Event::Back);
    EXPECT_FALSE(rig.guard.interrupted());
    EXPECT_TRUE(rig.dev->is_open);
    EXPECT_EQ(rig.run(200).first, Event::None) << "watching again, no more attempts";
    EXPECT_EQ(rig.dev->resets, 3);
}

TEST(LineGuard, StoppedOrNeverConnectedDoesNothing) {
    for (const bool stopped_in_outage : {false, true}) {
        SCOPED_TRACE(stopped_in_outage ? "stopped in an outage" : "never watching");
        GuardRig rig;
        if (stopped_in_outage) {
            rig.dev->unplug();
            ASSERT_EQ(rig.tick(), Event::Lost);
            rig.dev->replug();
        } else {
            rig.dev->unplug();
        }
        rig.guard.stop();
        EXPECT_EQ(rig.run(100).first, Event::None);
        EXPECT_EQ(rig.dev->resets, 1);
    }
}
