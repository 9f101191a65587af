// Zk3Session without a window: the controller model on the in-memory line,
// every event the session tells written into a list, ticks driven by hand.

#include "session/zk3_session.h"

#include "files/file_errors.h"
#include "files/text_file.h"
#include "sim/controller_model.h"
#include "support/fixed_time.h"
#include "support/frames.h"
#include "support/full_disk.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"
#include "support/qt_print.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The rig's clock gives kFixedTime at each call, so this text has to agree with it. The CSV rows
// below carry the same date and time in separate columns.
const QString kStamp = QStringLiteral("15.12.2026: Uhrzeit = 10:11:12");

QString asker_name(SensorAsker asker) {
    // There is no default, so a compiler that checks enum switches can point out a new asker.
    // Quiet leaves the switch for the last return, which also gives the function a value on all
    // paths.
    switch (asker) {
        case SensorAsker::Button:
            return QStringLiteral("button");
        case SensorAsker::SensorTest:
            return QStringLiteral("test");
        case SensorAsker::Quiet:
            break;
    }
    return QStringLiteral("quiet");
}

QString test_name(SessionTest test) {
    return test == SessionTest::Sensor ? QStringLiteral("sensor") : QStringLiteral("reception");
}

// Every event but frames and figures as one line, in order.
struct EventLog : SessionListener {
    QStringList events;
    bool claim = false;  // konfig_claimed answers this

    void connection_step(const ConnectionStep& step) override {
        // Other steps are dropped, so the expected lists do not depend on how the search went.
        if (step.kind == ConnectionStep::Kind::Connected)
            events << QStringLiteral("connected %1").arg(step.port);
    }
    void version(const QString& name) override { events << QStringLiteral("version ") + name; }
    void error_memory(std::uint8_t code) override {
        events << QStringLiteral("error memory %1").arg(code);
    }
    void short_reply(ShortReply reply) override { events << short_reply_text(reply); }
    void sensor_status(const T_tele_get_sensorstatus& record) override {
        // Data[1] holds the wind speed here: the 12 the rig's model holds comes out as "sensor
        // status 12".
        events << QStringLiteral("sensor status %1").arg(record.Data[1]);
    }
    void sensor_reading(const SensorAnswer& a) override {
        // Wind speed, asker and a mark for a running test, for example "reading 12 button
        // testing".
        events << QStringLiteral("reading %1 %2%3")
                      .arg(a.view.Windspeed, asker_name(a.asker),
                           a.test_running ? QStringLiteral(" testing") : QString());
    }
    void sensor_answered(const SensorAnswer& a) override {
        events << QStringLiteral("answered") + (a.test_row ? QStringLiteral(" row") : QString());
    }
    bool konfig_claimed(const konfig_block_t&) override {
        // Answering true keeps the block from the session's usual handling: neither "konfig
        // received" nor "konfig loaded" follows a "claimed".
        if (claim) events << QStringLiteral("claimed");
        return claim;
    }
    void konfig_received(const std::array<QString, 96>& texts) override {
        // The first text is enough to tell the blocks apart: 26 is the model's default, 90 is the
        // 0x5A of nord_oben_block.
        events << QStringLiteral("konfig received ") + texts[0];
    }
    void konfig_loaded(const konfig_block_t&, bool testing) override {
        events << QStringLiteral("konfig loaded") + (testing ? QStringLiteral(" testing") : "");
    }
    // Told in place of konfig_loaded when the session spreads the block onto its model; the added
    // words show which of the two hooks ran.
    void konfig_spread(const KonfigSpread& spread) override {
        events << QStringLiteral("konfig loaded") +
                      (spread.testing ? QStringLiteral(" testing") : "") +
                      QStringLiteral(" onto the model");
    }
    void check_result(const KonfigCheck::Outcome& o) override {
        // An unanswered check also has 0 differences, so the line states both the answer and the
        // count.
        events << QStringLiteral("%1 %2, %3 differences")
                      .arg(o.purpose == KonfigCheck::Purpose::Verify ? "verify" : "compare",
                           o.answered ? "answered" : "unanswered")
                      .arg(o.differences.size());
    }
    void check_late(KonfigCheck::Purpose) override { events << QStringLiteral("late"); }
    void history_failed(const QString& text) override { events << text; }
    void test_line(SessionTest test, LogSide side, const QString& text) override {
        events << test_name(test) + (side == LogSide::Sent ? " sent: " : " received: ") + text;
    }
    void test_row(SessionTest test, bool written) override {
        events << test_name(test) + (written ? " row" : " row lost");
    }
    void xcode_named(const XcodeShown& s) override {
        events << QStringLiteral("xcode %1 %2 %3").arg(s.letters, s.kind, s.row_name);
    }

    // Empties the list as it hands it over, so an expectation covers only what happened since the
    // last take.
    QStringList take() { return std::exchange(events, {}); }
};

struct SessionRig {
    // The order of the members matters: the line exists before its port, and the session comes
    // last, so it is destroyed before the line, model and log it works with.
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> device = sio.add_port();
    ControllerModel model{3};
    EventLog log;
    std::int64_t ms = 0;
    // The second clock reads ms through this, so a rig has to stay where it was built.
    Zk3Session session{sio, [] { return kFixedTime; }, [this] { return ms; }};

    SessionRig() {
        attach_model(model, device);
        // The expected lists hold no X-codes but those a test puts on the line itself.
        model.set_xcode_interval_ms(0);
        // Readings where a technician holds them: the rows are known.
        model.held.direction = 5;
        model.held.wind_speed = 12;
        // In the CSV row each of the four values fills three columns in turn:
        // 40;40;40;3;3;3;0;0;0;17;17;17.
        model.held.sun = {40, 3, 0, 17};
        model.held.rain = true;
        session.set_listener(&log);
        session.spread_received_konfig(true);
    }
    ~SessionRig() {
        // The body of a destructor runs before the members go, so listener and model are taken off
        // while both ends still exist.
        session.set_listener(nullptr);
        detach_model(model, device);
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Session first, then model, then clock. What the model answers in its advance
            // therefore reaches the session in the next tick at the earliest, and ms moves in step
            // with the model's time.
            session.tick();
            model.advance(kTickMs);
            ms += kTickMs;
        }
    }
    void connect() {
        session.start();
        // Stops at the first tick that finds the link connected, so the number of ticks used can
        // vary up to 40.
        for (int i = 0; i < 40 && !session.link().connected(); ++i) tick();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(session.link().connected());
        log.take();
    }
    // Takes the bytes written by the session since the last call. Call it once to drop old traffic
    // before comparing a frame exactly.
    Bytes sent() { return std::exchange(device->from_pc, {}); }
};

// The block sent: row NO has the code 01005A.
konfig_block_t nord_oben_block() {
    konfig_block_t b{};
    const sim_konfig_t model = ControllerModel::default_konfig();
    std::copy(model.begin(), model.end(), b.begin());
    // The code lies low byte first: 5A 00 01 reads as 01005A. The other bytes keep the model's
    // defaults.
    b[0] = 0x5A;
    b[1] = 0x00;
    b[2] = 0x01;
    return b;
}

TEST(Zk3Session, ConnectsAndTellsTheVersion) {
    SessionRig rig;
    rig.session.start();
    rig.tick(40);
    // The version is told before the connection is.
    EXPECT_EQ(rig.log.take(),
              (QStringList{QStringLiteral("version ZK3 V1.07"), QStringLiteral("connected 0")}));
    rig.session.request_error_memory();
    rig.tick(10);
    EXPECT_EQ(rig.log.take(), QStringList{QStringLiteral("error memory 0")});
}

TEST(Zk3Session, AWholeConversationWithoutAWindow) {
    QTemporaryDir dir;
    SessionRig rig;
    rig.connect();
    // Drops what the search wrote, so that the next comparison sees the request alone.
    rig.sent();

    // Read back: the controller's block names the rows from now on.
    rig.session.request_konfig();
    // No tick has run yet: the request is written during the call itself.
    EXPECT_EQ(rig.sent(), frame(TeleType::GetKonfig));
    rig.tick(10);
    const QString first_code = QString::number(ControllerModel::default_konfig()[0]);
    EXPECT_EQ(rig.log.take(),
              (QStringList{"konfig received " + first_code, "konfig loaded onto the model"}));
    // Sun threshold of the first zone, as the block carries it.
    EXPECT_EQ(rig.session.model().edit_text(KonfigEdit::SW, 0),
              QString::number(ControllerModel::default_konfig()[41]));

    // Send with the check after sending.
    const konfig_block_t block = nord_oben_block();
    rig.session.send_konfig(block);
    // Asked for before the acknowledgement of the send has come. The two frames leave back to
    // back, and the answers are expected in the same order.
    rig.session.verify_konfig(block);
    Bytes expected = frame(TeleType::SetKonfig, Bytes(block.begin(), block.end()));
    const Bytes read = frame(TeleType::GetKonfig);
    expected.insert(expected.end(), read.begin(), read.end());
    EXPECT_EQ(rig.sent(), expected);
    EXPECT_TRUE(rig.session.busy());
    rig.tick(10);
    // The block went to the check, so it is told as received but not as loaded. 90 is 0x5A, the
    // first byte sent.
    EXPECT_EQ(rig.log.take(), (QStringList{"ACK-Telegramm empfangen.", "konfig received 90",
                                           "verify answered, 0 differences"}));
    EXPECT_FALSE(rig.session.check().waiting());

    // The sensor test: a request at once, then one a second.
    const QString sensor_csv = dir.filePath("sensor.csv");
    rig.session.start_sensor_test(sensor_csv, 1);
    // Long enough for the request at the start and the one a second later, but not for a third,
    // hence two rows.
    rig.tick(25);
    rig.session.stop_sensor_test();
    // These ticks let an answer still on its way arrive after the stop.
    rig.tick(10);
    // The order within one answer: the raw record, the view made from it, the log line, the CSV
    // row, and last the word that the answer is dealt with.
    const QStringList one_row{
        "sensor sent: Sende Get Sensorstatus: " + kStamp,
        "sensor status 12",
        "reading 12 test testing",
        "sensor received: tele_send_sensorstatus empfangen: " + kStamp,
        "sensor row",
        "answered row",
    };
    EXPECT_EQ(rig.log.take(), one_row + one_row);
    // The literal is split after FC because a hex escape takes in all hex digits that follow, and
    // the d of "Süd" is one. FC is the ü in Windows-1252.
    const QByteArray row =
        "S\xFC"
        "d;12;40;40;40;3;3;3;0;0;0;17;17;17;Ja;Nein;Nein;Nein;Nein;"
        "15.12.2026;10:11:12\r\n";
    EXPECT_EQ(read_file_bytes(sensor_csv),
              to_windows1252(sensor_csv_header()) + "\r\n" + row + row);
    EXPECT_EQ(rig.session.sensor_test().rows_written(), 2u);

    // The reception test: its request for the configuration, then an X-code
    // named by the row the block sent gave it.
    const QString empfang_csv = dir.filePath("empfang.csv");
    rig.session.start_reception_test(empfang_csv);
    rig.tick(10);
    // Read from the top in pairs of bits, 010056 is 01 00 00 00 00 01 01 01 10. With u for 01, -
    // for 00 and o for 10 that gives u----uuuo. The row's 01005A gives u----uuoo, so the two
    // differ in the eighth letter alone; the row still matches, and the event is named as Wind
    // stark.
    rig.device->send_to_pc(frame(TeleType::Xcode, {1, 0x56, 0x00, 0x01}));
    rig.tick(2);
    rig.session.stop_reception_test();
    // The log line puts the row's name before the kind, the CSV row the kind before the name.
    const QString shown = QStringLiteral("|u----uuuo| ,Nord Oben,Wind stark,");
    EXPECT_EQ(rig.log.take(),
              (QStringList{
                  "reception sent: Sende Get Konfig ZK3", "konfig received 90",
                  "konfig loaded testing onto the model", "xcode u----uuuo Wind stark Nord Oben",
                  "reception received: Protkoll empfangen: " + shown + kStamp, "reception row"}));
    EXPECT_EQ(read_file_bytes(empfang_csv),
              QByteArray("Empfangener Code;Befehlsart;Bekannter Code;Datum;Uhrzeit\r\n"
                         "|u----uuuo|;Wind stark;Nord Oben;15.12.2026;10:11:12\r\n"));
}

// The check's answer is the check's: the reception test's wait and the
// rows' names are left alone; the next configuration is the test's.
TEST(Zk3Session, AConfigurationWhileTheReceptionTestRunsGoesToTheCheckFirst) {
    QTemporaryDir dir;
    SessionRig rig;
    rig.connect();
    rig.session.start_reception_test(dir.filePath("empfang.csv"));
    // Sent without a tick in between, so two requests are open at once and two equal answers of 26
    // follow.
    rig.session.compare_konfig(nord_oben_block(), std::nullopt);
    rig.tick(10);
    // Both requests are out when the first answer comes: the check takes it.
    EXPECT_EQ(rig.log.take(),
              (QStringList{"reception sent: Sende Get Konfig ZK3", "konfig received 26",
                           "compare answered, 2 differences", "konfig received 26",
                           "konfig loaded testing onto the model"}));
    // Names taken from the default block, kept to show which of the later blocks replaces them.
    const sensor_codes_t named = rig.session.sensor_codes();
    rig.session.send_konfig(nord_oben_block());
    rig.session.compare_konfig(nord_oben_block(), std::nullopt);
    rig.tick(10);
    EXPECT_EQ(rig.log.take(), (QStringList{"ACK-Telegramm empfangen.", "konfig received 90",
                                           "compare answered, 0 differences"}));
    // A block with a new code for row NO has arrived, but the check took it, so the names stay.
    EXPECT_EQ(rig.session.sensor_codes(), named);
    rig.session.request_konfig();
    rig.tick(10);
    EXPECT_EQ(rig.log.take(),
              (QStringList{"konfig received 90", "konfig loaded testing onto the model"}));
    // The same block, now asked for outside a check, does replace the names.
    EXPECT_NE(rig.session.sensor_codes(), named);
    // The answers the check took must not count as ones the reception test missed.
    EXPECT_EQ(rig.session.reception_test().answers_missed(), 0u);
}

// An owner that keeps its model apart hears of the configuration alone.
TEST(Zk3Session, AConfigurationCanBeKeptOffTheModel) {
    SessionRig rig;
    rig.connect();
    // Overrides the true set by the rig's constructor.
    rig.session.spread_received_konfig(false);
    const KonfigModel::Snapshot before = rig.session.model().snapshot();
    rig.session.request_konfig();
    rig.tick(10);
    EXPECT_EQ(rig.log.take(), (QStringList{"konfig received 26", "konfig loaded"}));
    EXPECT_EQ(rig.session.model().snapshot(), before);
    // The names for X-codes come from the block received even when the model is left as it was.
    EXPECT_FALSE(rig.session.sensor_codes()[0].isEmpty());
}

// Whose request a reading answers decides what the owner does with it.
TEST(Zk3Session, AReadingSaysWhoseRequestItAnswers) {
    QTemporaryDir dir;
    SessionRig rig;
    rig.connect();
    rig.session.request_sensor_status(SensorAsker::Quiet);
    rig.tick(5);
    // Without an argument the asker is the button, as the second reading shows. No test runs, so
    // "answered" has no row.
    rig.session.request_sensor_status();
    rig.tick(5);
    EXPECT_EQ(rig.log.take(), (QStringList{"sensor status 12", "reading 12 quiet", "answered",
                                           "sensor status 12", "reading 12 button", "answered"}));
    // A button's request while the test runs is one of the test's rows.
    rig.session.start_sensor_test(dir.filePath("sensor.csv"), 60);
    rig.tick(5);
    rig.log.take();
    rig.session.request_sensor_status();
    rig.tick(5);
    EXPECT_EQ(rig.log.take(),
              (QStringList{"sensor status 12", "reading 12 button testing",
                           "sensor received: tele_send_sensorstatus empfangen: " + kStamp,
                           "sensor row", "answered row"}));
    // The test's own request and the button's, each with its row.
    EXPECT_EQ(rig.session.sensor_test().requests_sent(), 2u);
    EXPECT_EQ(rig.session.sensor_test().rows_written(), 2u);
}

TEST(Zk3Session, ACheckWithoutAnswerEndsAndItsLateAnswerIsSaid) {
    SessionRig rig;
    rig.connect();
    rig.model.faults.delay_ms = 300;
    // The second argument limits the wait: two ticks end the check while the answer, held back for
    // 300 ms, is still outstanding.
    rig.session.verify_konfig(nord_oben_block(), 2);
    rig.tick(2);
    EXPECT_EQ(rig.log.take(), QStringList{"verify unanswered, 0 differences"});
    rig.tick(10);
    // The late block is told as received and as late, but it is not loaded as if it had been
    // requested anew.
    EXPECT_EQ(rig.log.take(), (QStringList{"konfig received 26", "late"}));
}

// The history keeps every block sent and received; one that the owner's own
// request claimed only where the owner asks for it.
TEST(Zk3Session, TheHistoryKeepsBlocksSentAndReceived) {
    for (const bool keep_claimed : {false, true}) {
        SCOPED_TRACE(keep_claimed);
        // Declared before the rig, so the session is gone before the directory is removed.
        QTemporaryDir dir;
        SessionRig rig;
        rig.connect();
        rig.session.use_history(KonfigHistory(dir.filePath("Verlauf")));
        rig.session.keep_claimed_konfig(keep_claimed);
        rig.session.send_konfig(nord_oben_block());
        rig.session.request_konfig();
        rig.tick(10);
        // From here the owner claims what arrives, so the third block is kept or not by
        // keep_claimed alone.
        rig.log.claim = true;
        rig.session.request_konfig();
        rig.tick(10);
        EXPECT_EQ(rig.log.take(), (QStringList{"ACK-Telegramm empfangen.", "konfig received 90",
                                               "konfig loaded onto the model", "claimed"}));
        const std::vector<KonfigHistoryEntry> kept = rig.session.history().list();
        // Block sent and block read make two, the claimed one three. An assertion, because back()
        // needs a list that is not empty.
        ASSERT_EQ(kept.size(), keep_claimed ? 3u : 2u);
        // The list runs from newest to oldest: the block sent first is at the back.
        EXPECT_EQ(kept.back().sent, true);
        EXPECT_EQ(kept.back().version, QStringLiteral("ZK3 V1.07"));
    }
}

// A row that cannot be written: the first of a run raises through the
// guard, the next is told as lost; the code is named before its row either way.
TEST(Zk3Session, ARowThatCannotBeWrittenIsNamedFirstAndToldAsLost) {
    struct Catching : EventLog {
        void guard(const std::function<void()>& hook) override {
            try {
                // Only the file error is turned into an event; other exceptions pass through and
                // fail the test.
                hook();
            } catch (const EInOutError& e) {
                events << QStringLiteral("error: ") + e.message();
            }
        }
    };
    QTemporaryDir dir;
    SessionRig rig;
    Catching log;
    rig.session.set_listener(&log);
    rig.connect();
    rig.session.start_reception_test(dir.filePath("empfang.csv"));
    rig.tick(10);
    // connect() empties the rig's own log and not this one, so the events of connecting are
    // dropped here.
    log.take();
    rig.device->send_to_pc(frame(TeleType::Xcode, {1, 0x56, 0x00, 0x01}));
    // Both frames wait on the line before the one tick below, so both rows meet the full disk.
    rig.device->send_to_pc(frame(TeleType::Xcode, {2, 0x56, 0x00, 0x01}));
    {
        // The braces end the full disk before the checks that follow.
        const FullDisk full;
        rig.tick(1);
    }
    // The row is unbekannt because the default block gives no row this code; the conversation test
    // had sent nord_oben_block first.
    const QString named = QStringLiteral("xcode u----uuuo Wind stark unbekannt");
    const QString line =
        "reception received: Protkoll empfangen: |u----uuuo| ,unbekannt,Wind stark," + kStamp;
    // The first row gives the error and no "row lost", the second "row lost" and no error, so a
    // full disk does not raise again for each code.
    EXPECT_EQ(log.take(),
              (QStringList{named, line, "error: Disk voll", named, line, "reception row lost"}));
    // Both rows count as not written, whichever way they were told, and the test goes on running.
    EXPECT_EQ(rig.session.reception_test().rows().not_written(), 2u);
    EXPECT_TRUE(rig.session.reception_test().running());
    // The local log is destroyed before the rig, so the session must not keep pointing to it.
    rig.session.set_listener(&rig.log);
}

// Every hook runs inside the owner's guard, so a failing one ends alone.
TEST(Zk3Session, EveryHookRunsInsideTheGuard) {
    struct Guarded : EventLog {
        int guarded = 0;
        void guard(const std::function<void()>& hook) override {
            ++guarded;
            // The guard has to call the hook itself; without this line the event would not reach
            // the log.
            hook();
        }
    };
    SessionRig rig;
    Guarded log;
    rig.session.set_listener(&log);
    rig.connect();
    log.take();
    // The number of calls while connecting depends on the ticks it took, so it serves as the base
    // for the count below.
    const int connecting = log.guarded;
    for (const TeleType type : {TeleType::Ack, TeleType::Nak, TeleType::Busy, TeleType::SendReady})
        rig.device->send_to_pc(frame(type));
    rig.tick(2);
    EXPECT_EQ(log.take(), (QStringList{"ACK-Telegramm empfangen.", "NAK-Telegramm empfangen.",
                                       "BUSY-Telegramm empfangen.", "tele_send_ready empfangen "}));
    // One for each reply, and one a tick for the sensor test's step.
    EXPECT_EQ(log.guarded, connecting + 4 + 2);
    rig.session.set_listener(&rig.log);
}

}  // namespace

// A listener added beside the owner hears the same events in the same order;
// one removed hears nothing more.
TEST(Zk3Session, TwoListenersHearOneFrame) {
    SessionRig rig;
    rig.connect();
    // Declared after the rig and so destroyed before it; it has to be removed from the session
    // while it still exists.
    EventLog page;
    rig.session.add_listener(&page);
    rig.session.request_version();
    rig.tick(3);
    EXPECT_EQ(rig.log.take(), QStringList{"version ZK3 V1.07"});
    EXPECT_EQ(page.take(), QStringList{"version ZK3 V1.07"});

    rig.session.remove_listener(&page);
    rig.session.request_version();
    rig.tick(3);
    EXPECT_EQ(rig.log.take(), QStringList{"version ZK3 V1.07"});
    // The owner's log has just received the version again, so the empty list comes from the
    // removal and not from a missing answer.
    EXPECT_TRUE(page.take().isEmpty());
}
