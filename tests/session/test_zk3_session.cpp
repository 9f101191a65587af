// Zk3Session without a window: the controller model on the in-memory line,
// every event the session tells written into a list, ticks driven by hand.

#include "session/zk3_session.h"

#include "sim/controller_model.h"
#include "support/fixed_time.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Every event as one line, in order.
struct EventLog : SessionListener {
    QStringList events;

    void connection_step(const ConnectionStep& step) override {
        if (step.kind == ConnectionStep::Kind::Connected)
            events << QStringLiteral("connected %1").arg(step.port);
    }
    void version(const QString& name) override { events << QStringLiteral("version ") + name; }
    void error_memory(std::uint8_t code) override {
        events << QStringLiteral("error memory %1").arg(code);
    }

    QStringList take() { return std::exchange(events, {}); }
};

struct SessionRig {
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> device = sio.add_port();
    ControllerModel model{3};
    EventLog log;
    std::int64_t ms = 0;
    Zk3Session session{sio, [] { return kFixedTime; }, [this] { return ms; }};

    SessionRig() {
        attach_model(model, device);
        model.set_xcode_interval_ms(0);
        session.set_listener(&log);
    }
    ~SessionRig() {
        session.set_listener(nullptr);
        detach_model(model, device);
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            session.tick();
            model.advance(kTickMs);
            ms += kTickMs;
        }
    }
    void connect() {
        session.start();
        for (int i = 0; i < 40 && !session.link().connected(); ++i) tick();
        ASSERT_TRUE(session.link().connected());
    }
};

TEST(Zk3Session, ConnectsAndTellsTheVersion) {
    SessionRig rig;
    rig.connect();
    EXPECT_EQ(rig.log.take(),
              (QStringList{QStringLiteral("version ZK3 V1.07"), QStringLiteral("connected 0")}));
    rig.session.request_error_memory();
    rig.tick(10);
    EXPECT_EQ(rig.log.take(), QStringList{QStringLiteral("error memory 0")});
}

}  // namespace
