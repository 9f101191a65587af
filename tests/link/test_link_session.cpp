// The link without a window: a session on the in-memory line finds the
// controller model, follows an unplugged line and tells its owner.

#include "link/link_session.h"
#include "sim/controller_model.h"
#include "support/frames.h"
#include "support/link_rig.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down what the session tells, one line each.
struct Recorder : LinkListener {
    std::vector<std::string> said;
    int frames_sent = 0;
    std::vector<bool> openings;  // true: the line guard's
    int bytes = 0;
    LinkCounts last_figures;
    int figure_reports = 0;
    LineFault::Kind fault = LineFault::Kind::None;

    // Turns a step into its kind, its port and, if the step names one, the port that failed before
    // it: leaving port 0 for port 1 reads "probing 1 after 0". The tests compare these lines word
    // for word.
    void connection_step(const ConnectionStep& step) override {
        std::string line;
        switch (step.kind) {
            case ConnectionStep::Kind::Probing:
                line = "probing";
                break;
            case ConnectionStep::Kind::Connected:
                line = "connected";
                break;
            case ConnectionStep::Kind::NoPort:
                line = "no port";
                break;
            case ConnectionStep::Kind::OpenFailed:
                line = "open failed";
                break;
            case ConnectionStep::Kind::Waiting:
                line = "waiting";
                break;
        }
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in
        // "literal" + std::string&& (-Wrestrict).
        line.append(" ").append(std::to_string(step.port));
        if (step.failed_port) line.append(" after ").append(std::to_string(*step.failed_port));
        // The fault is taken only from a step that names a failed port, so it stays None through a
        // search in which no port failed.
        if (step.failed_port) fault = step.fault.kind;
        said.push_back(line);
    }
    void line_lost() override { said.push_back("lost"); }
    void line_back() override { said.push_back("back"); }
    void silence_began(const QString& since) override {
        said.push_back("silent since " + since.toStdString());
    }
    void silence_ended() override { said.push_back("answering"); }
    void frame(FrameEvent event, std::span<const std::uint8_t>) override {
        if (event == FrameEvent::Sent) ++frames_sent;
    }
    void port_opening(bool again) override { openings.push_back(again); }
    void byte_received() override { ++bytes; }
    void figures_changed(const LinkCounts& counts) override {
        last_figures = counts;
        ++figure_reports;
    }
};

// Port 0 is silent, the controller model answers on port 1.
struct SessionRig {
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> silent = sio.add_port();
    std::shared_ptr<MemoryDevice> dev = sio.add_port();
    ControllerModel model{3};
    Recorder heard;
    // Members are built from top to bottom: both ports are in sio before the link is built on it,
    // and heard exists before its address is handed over. On the way out the link goes first,
    // while both are still there.
    LinkSession link{sio, &heard};
    std::vector<QString> versions;

    SessionRig() {
        // A fixed clock, so that the time in "silent since 12:23:50" can be compared exactly.
        link.set_clock([] {
            return Timestamp{QStringLiteral("16.12.2026"), QStringLiteral("12:23:50")};
        });
        attach_model(model, dev);
        // The hook holds this, so a rig has to stay where it was built.
        link.install_hooks({.hook_programmversion = [this](T_tele_programmversion& r) {
            versions.push_back(r.name);
        }});
    }
    // One timer step of 50 ms, so 20 ticks make a second. The model moves first, so that an answer
    // it has ready can be received in the same tick, and step() then works on what receive() has
    // taken.
    void tick() {
        model.advance(50);
        link.receive();
        link.step();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
};

}  // namespace

TEST(LinkSession, FindsTheControllerAndTellsEachStep) {
    SessionRig rig;
    rig.link.start();
    EXPECT_TRUE(rig.link.busy());
    rig.ticks(20);
    EXPECT_EQ(rig.heard.said,
              (std::vector<std::string>{"probing 0", "probing 1 after 0", "connected 1"}));
    EXPECT_TRUE(rig.link.connected());
    EXPECT_EQ(rig.link.port_nr(), 1);
    // The owner's version hook runs beside the search's.
    EXPECT_EQ(rig.versions, std::vector<QString>{rig.model.version_text});
    EXPECT_FALSE(rig.link.busy());
    // The figures cover the whole search: one request to each port, the one to silent port 0
    // unanswered, the one to port 1 answered.
    EXPECT_EQ(rig.heard.last_figures.requests, 2u);
    EXPECT_EQ(rig.heard.last_figures.answers, 1u);
    EXPECT_EQ(rig.heard.last_figures.unanswered, 1u);
}

TEST(LinkSession, FiguresAreToldOnlyWhenTheyChange) {
    SessionRig rig;
    rig.link.start();
    rig.ticks(20);
    const int reports = rig.heard.figure_reports;
    // Five seconds without a request or an answer: the figures stand still, so no report may come.
    rig.ticks(100);
    EXPECT_EQ(rig.heard.figure_reports, reports);
    rig.link.sender().tele_get_sensorstatus();
    rig.ticks(5);
    EXPECT_GT(rig.heard.figure_reports, reports);
    // The search's two requests and this one.
    EXPECT_EQ(rig.heard.last_figures.requests, 3u);
}

TEST(LinkSession, AnUnpluggedLineIsToldLostAndBack) {
    SessionRig rig;
    rig.link.start();
    rig.ticks(20);
    rig.heard.said.clear();
    rig.dev->unplug();
    rig.ticks(5);
    EXPECT_EQ(rig.heard.said, std::vector<std::string>{"lost"});
    EXPECT_FALSE(rig.link.connected());
    // busy() is true while a lost line is being waited for, not only during a search.
    EXPECT_TRUE(rig.link.busy());
    rig.dev->replug();
    // Two seconds, enough for the guard, which opens a lost line again once a second.
    rig.ticks(40);
    EXPECT_EQ(rig.heard.said, (std::vector<std::string>{"lost", "back"}));
    EXPECT_TRUE(rig.link.connected());
}

// The lamp goes off at every opening; the sensor test keeps its pace only
// through the guard's.
TEST(LinkSession, EveryOpeningIsToldAndTheGuardsAsAgain) {
    SessionRig rig;
    rig.link.start();
    rig.ticks(20);
    // One opening for each port probed. Connecting adds no third, since the probe's opening of
    // port 1 is kept.
    EXPECT_EQ(rig.heard.openings, (std::vector<bool>{false, false}));
    const QByteArray version = rig.model.version_text.toLatin1();
    const Bytes answer = frame(5, Bytes(version.begin(), version.end()));
    // The version answer is all that has come in so far, so the bytes told must be those of the
    // whole frame, not of its text alone.
    EXPECT_EQ(rig.heard.bytes, static_cast<int>(answer.size()));
    rig.heard.openings.clear();
    rig.dev->unplug();
    rig.ticks(5);
    rig.dev->replug();
    rig.ticks(40);
    ASSERT_EQ(rig.heard.said.back(), "back");
    // Without this an empty list would pass the comparison below, which builds its expected list
    // from the same size.
    ASSERT_FALSE(rig.heard.openings.empty());
    // The guard may need more than one try before the line is back, so the number of openings is
    // left open and only their kind is checked.
    EXPECT_EQ(rig.heard.openings, std::vector<bool>(rig.heard.openings.size(), true));
}

// The controller's power gone, the adapter still plugged in: the port stays
// open, and only the missing answers tell.
TEST(LinkSession, AControllerThatFallsSilentIsToldSilentUntilItAnswers) {
    SessionRig rig;
    rig.link.start();
    rig.ticks(20);
    rig.heard.said.clear();
    rig.model.faults.silent = true;
    // Two requests a second apart go unanswered, which is still one too few for the silence to be
    // told.
    for (int second = 0; second < 2; ++second) {
        rig.link.sender().tele_get_sensorstatus();
        rig.ticks(20);
    }
    EXPECT_EQ(rig.heard.said, std::vector<std::string>{}) << "two answers missed";
    rig.link.sender().tele_get_sensorstatus();
    rig.ticks(20);
    EXPECT_EQ(rig.heard.said, std::vector<std::string>{"silent since 12:23:50"});
    EXPECT_TRUE(rig.link.silent());
    EXPECT_TRUE(rig.link.connected()) << "the line itself is up";
    rig.model.faults.silent = false;
    rig.link.sender().tele_get_sensorstatus();
    // A single answer ends the silence, though it took three missed ones to begin it.
    rig.ticks(3);
    EXPECT_EQ(rig.heard.said, (std::vector<std::string>{"silent since 12:23:50", "answering"}));
    EXPECT_FALSE(rig.link.silent());
}

TEST(LinkSession, ALostLineEndsTheSilenceWithoutAWord) {
    SessionRig rig;
    rig.link.start();
    rig.ticks(20);
    rig.model.faults.silent = true;
    // Three missed answers, the number at which the silence begins.
    for (int second = 0; second < 3; ++second) {
        rig.link.sender().tele_get_sensorstatus();
        rig.ticks(20);
    }
    ASSERT_TRUE(rig.link.silent());
    rig.heard.said.clear();
    rig.dev->unplug();
    rig.ticks(5);
    // "lost" stands alone: no "answering" comes before it, because the silence ended without an
    // answer.
    EXPECT_EQ(rig.heard.said, std::vector<std::string>{"lost"});
    EXPECT_FALSE(rig.link.silent());
}

TEST(LinkSession, AChosenPortIsProbedAloneAndANewSearchCountsFromZero) {
    SessionRig rig;
    rig.link.start();
    rig.ticks(20);
    rig.heard.said.clear();
    rig.link.connect(QStringLiteral("memory/1"));
    // Checked before any tick: connect() itself has already told the figures as zero.
    EXPECT_EQ(rig.heard.last_figures, LinkCounts{});
    rig.ticks(20);
    EXPECT_EQ(rig.heard.said, (std::vector<std::string>{"probing 1", "connected 1"}));
    // Only the new probe's request counts. Carried over from the first search, the figure would be
    // 3.
    EXPECT_EQ(rig.heard.last_figures.requests, 1u);
}

TEST(LinkSession, NoControllerAnywhereEndsTheSearch) {
    MemoryWsc32 sio;
    // The only port has no model attached, so nothing ever answers on it.
    sio.add_port();
    Recorder heard;
    LinkSession link(sio, &heard);
    link.start();
    for (int i = 0; i < 60; ++i) {
        link.receive();
        link.step();
    }
    ASSERT_FALSE(heard.said.empty());
    // Only the beginning of the line is compared; the port numbers behind it are left open.
    EXPECT_EQ(heard.said.back().rfind("no port", 0), 0u) << heard.said.back();
    EXPECT_FALSE(link.connected());
    EXPECT_FALSE(link.busy());
}

TEST(LinkSession, FramesTakenOnArrivalEndTheSearchAtOnce) {
    SessionRig rig;
    rig.link.start();
    while (rig.heard.said.size() < 2) rig.tick();
    // Makes sure the ticks stopped between the probe of port 1 and its answer, so that the
    // connection below can come only from take_frames().
    ASSERT_EQ(rig.heard.said.back(), "probing 1 after 0");
    // The model has answered; its frame is taken without waiting for a tick.
    rig.link.take_frames();
    EXPECT_EQ(rig.heard.said.back(), "connected 1");
    EXPECT_TRUE(rig.link.connected());
    EXPECT_EQ(rig.versions, std::vector<QString>{rig.model.version_text});
    // A second call finds no further frame and must not tell the connection again.
    rig.link.take_frames();
    // The three are "probing 0", "probing 1 after 0" and "connected 1".
    EXPECT_EQ(rig.heard.said.size(), 3u) << "connected once";
}

TEST(LinkSession, TakingFramesOnArrivalCountsNoTimer) {
    LinkRig rig;
    rig.link.start(QStringLiteral("memory/0"));
    // The beginning of a type 5 frame whose rest never comes, which leaves the receiver inside a
    // frame with its timeout running.
    rig.queue({0xA5, 0x05, 0x08, 'Z', 'K', '3'});
    rig.link.take_frames();
    EXPECT_EQ(rig.timers.timer_telegramm, Telegramme::kFrameTimeoutTicks);
    EXPECT_EQ(rig.timers.timer_connect, ConnectionSequence::kProbeTicks);
    // Frames may be taken any number of times between two ticks; if each call counted, these fifty
    // would use up the timeout.
    for (int i = 0; i < 50; ++i) rig.link.take_frames();
    EXPECT_EQ(rig.timers.timer_telegramm, Telegramme::kFrameTimeoutTicks);
    // Only ticks count the frame's time: it is abandoned at the tenth.
    for (int i = 1; i < Telegramme::kFrameTimeoutTicks; ++i) rig.tick();
    // One tick short of the timeout the receiver still waits for the rest; the next tick sends it
    // back to looking for the start of a frame.
    EXPECT_FALSE(rig.tele.receiver_state().rx_searching);
    rig.tick();
    EXPECT_TRUE(rig.tele.receiver_state().rx_searching);
    EXPECT_TRUE(rig.calls.empty());
}

TEST(LinkSession, AChosenPortIsOpenedOnceAndOneThatCannotBeSetUpFailsToOpen) {
    SessionRig rig;
    rig.link.start(QStringLiteral("memory/1"));
    rig.ticks(5);
    EXPECT_EQ(rig.heard.said, (std::vector<std::string>{"probing 1", "connected 1"}));
    // The probe's opening is the opening.
    EXPECT_EQ(rig.dev->resets, 1);
    EXPECT_TRUE(rig.dev->is_open);

    SessionRig refused;
    // The port itself can be opened, but its flow control cannot be set, so the reset is counted
    // and the opening still fails.
    refused.dev->flow_fails = true;
    refused.link.start(QStringLiteral("memory/1"));
    refused.ticks(5);
    // No probe is told for a port that could not be opened, and no failed port is named, so "
    // after " is missing.
    EXPECT_EQ(refused.heard.said, std::vector<std::string>{"open failed 1"});
    EXPECT_EQ(refused.dev->resets, 1);
}

// A network line opens at once and connects later: the port's time to answer
// starts once it is up, and a line that is not up within 2 s has failed.
TEST(LinkSession, AChosenNetworkLineGetsItsConnectionTimeBeforeItsAnswerTime) {
    struct Case {
        const char* name;
        int up_after;  // ticks; -1: never
        std::vector<std::string> said;
        LineFault::Kind fault;
    };
    const int limit = ConnectionSequence::kConnectTicks;
    const Case cases[] = {
        {"up late", limit - 3, {"probing 1", "connected 1"}, LineFault::Kind::None},
        {"never up", -1, {"probing 1", "no port 1 after 1"}, LineFault::Kind::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        rig.dev->connects = true;
        // Set in both cases, but only the line that never comes up may tell it. The one that comes
        // up late has to leave the recorded fault at None.
        rig.dev->fault.kind = LineFault::Kind::TimedOut;
        rig.link.start(QStringLiteral("memory/1"));
        int ticks = 0;
        // The bound of 200 ticks keeps a search that never ends from hanging the test.
        while (rig.link.busy() && ticks < 200) {
            // The count before this tick is compared, so the line comes up once exactly up_after
            // ticks have run. -1 never matches.
            if (ticks++ == c.up_after) rig.dev->come_up();
            rig.tick();
        }
        EXPECT_EQ(rig.heard.said, c.said);
        EXPECT_EQ(rig.heard.fault, c.fault);
        // Never longer than the connection's time and the port's answer time.
        EXPECT_LE(ticks, limit + ConnectionSequence::kChosenPortTicks + 2);
        if (c.up_after < 0) {
            // The other side of the bound: a line that does not come up must get its full
            // connection time and not be given up early.
            EXPECT_GE(ticks, limit);
        }
    }
}

TEST(LinkSession, ARefusedNetworkLineFailsAtOnceWithItsFault) {
    SessionRig rig;
    rig.dev->connects = true;
    rig.link.start(QStringLiteral("memory/1"));
    while (rig.heard.said.empty()) rig.tick();
    // What a refusal looks like to the link: no longer connecting, lost, and the reason set. All
    // three change between two ticks, so no tick sees half of it.
    rig.dev->fault.kind = LineFault::Kind::Refused;
    rig.dev->connecting = false;
    rig.dev->lost = true;
    // Two ticks are far less than the 2 s a connection may take, so the failure comes from the
    // refusal and not from the time running out.
    rig.ticks(2);
    EXPECT_EQ(rig.heard.said, (std::vector<std::string>{"probing 1", "no port 1 after 1"}));
    EXPECT_EQ(rig.heard.fault, LineFault::Kind::Refused);
}

// In the search the 100 ms a port has to answer run once its line is up.
TEST(LinkSession, TheSearchWaitsForANetworkLineToConnect) {
    SessionRig rig;
    rig.dev->connects = true;
    rig.link.start();
    // After a whole second port 1 is still being probed, although the 100 ms for an answer would
    // be long over had they started at the opening.
    rig.ticks(20);
    EXPECT_EQ(rig.heard.said, (std::vector<std::string>{"probing 0", "probing 1 after 0"}));
    rig.dev->come_up();
    rig.ticks(ConnectionSequence::kProbeTicks + 1);
    EXPECT_EQ(rig.heard.said.back(), "connected 1");
}

// The line guard opens a lost network line again once a second, but gives a
// connection under way its time before it starts another.
TEST(LinkSession, TheLineGuardLetsANetworkLineConnect) {
    SessionRig rig;
    rig.link.start(QStringLiteral("memory/1"));
    rig.ticks(5);
    ASSERT_TRUE(rig.link.connected());
    // Set only now, so the first connection was up at once and the guard's reopening is the one
    // that takes time.
    rig.dev->connects = true;
    rig.dev->unplug();
    // Plugged in again before the next tick: the open line is lost all the same, but the guard's
    // next opening finds a device to connect to.
    rig.dev->replug();
    rig.tick();
    ASSERT_EQ(rig.heard.said.back(), "lost");
    const int resets = rig.dev->resets;
    rig.ticks(LineGuard::kRetryTicks);
    EXPECT_EQ(rig.dev->resets, resets + 1);
    // Still connecting: no new connection before its 2 s are over.
    rig.ticks(ConnectionSequence::kConnectTicks - LineGuard::kRetryTicks);
    EXPECT_EQ(rig.dev->resets, resets + 1);
    rig.dev->come_up();
    rig.ticks(3);
    EXPECT_EQ(rig.heard.said.back(), "back");
    // The line came back on the connection already under way, without another opening.
    EXPECT_EQ(rig.dev->resets, resets + 1);
}
