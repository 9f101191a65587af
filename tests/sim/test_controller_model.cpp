// Whole conversations between the link layer and the controller model on the
// in-memory port, ticked by hand.

#include "link/link_session.h"
#include "sim/controller_model.h"
#include "support/link_rig.h"
#include "support/model_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Runs requests and answers between the link layer and a ControllerModel that is attached to the
// in-memory port. A test sends through tele.sender; the model writes its answer to the device
// buffer, and link.receive() decodes it into the hooks, which record it in the counters and
// vectors here. Time is simulated: a tick moves the model by 50 ms and then lets the link read, so
// no test waits for a real clock. Tests about seeds and corruption leave the link out and take
// frames from the model's own callbacks. Seeds are fixed, so the random parts repeat from run to
// run.
struct Bench : MemoryLink {
    ControllerModel model;

    int naks = 0;
    int acks = 0;
    std::vector<QString> versions;
    std::vector<int> fehler;
    std::vector<sim_konfig_t> konfigs;
    std::vector<std::array<std::uint8_t, 7>> sensors;
    std::vector<T_tele_xcode> xcodes;

    // The hooks capture this, so a copied or moved Bench would go on recording into the old
    // object. They are installed before the port opens, so no answer can come in ahead of them.
    explicit Bench(std::uint64_t seed = 7) : model(seed) {
        attach_model(model, dev);
        link.install_hooks({
            .hook_nak = [this](bool) { ++naks; },
            .hook_ack = [this](bool) { ++acks; },
            .hook_programmversion =
                [this](T_tele_programmversion& r) { versions.push_back(r.name); },
            .hook_send_konfig = [this](T_tele_get_konfig_ZK3& r) { konfigs.push_back(r.Data); },
            .hook_send_sensorstatus =
                [this](T_tele_get_sensorstatus& r) { sensors.push_back(r.Data); },
            .hook_xcode = [this](T_tele_xcode& r) { xcodes.push_back(r); },
            .hook_fehlermeldung = [this](T_tele_fehlermeldung r) { fehler.push_back(r.code); },
        });
        EXPECT_EQ(uart.uart_open(0), kUartOk);
    }

    // The model's time moves with the ticks: 50 ms each.
    void tick() {
        // Time goes first, so that output falling due within this step is read in the same tick.
        // The delay test counts on it: an answer 30 ms late still arrives in tick 1.
        model.advance(50);
        link.receive();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Adds up what all seven hooks have recorded, so a test can show that nothing arrived by any
    // of them.
    std::size_t answers() const {
        return static_cast<std::size_t>(naks + acks) + versions.size() + fehler.size() +
               konfigs.size() + sensors.size() + xcodes.size();
    }
};

konfig_block_t to_block(const sim_konfig_t& k) {
    // The block starts zeroed, and std::copy checks no bounds: konfig_block_t must hold at least
    // as many bytes as sim_konfig_t.
    konfig_block_t b{};
    std::copy(k.begin(), k.end(), b.begin());
    return b;
}

std::uint32_t code_of(const T_tele_xcode& x) {
    // The lowest byte comes first: 1A 00 03 becomes 0x03001A, the form that row_code() is compared
    // with.
    return x.Data[0] | (x.Data[1] << 8) | (static_cast<std::uint32_t>(x.Data[2]) << 16);
}

}  // namespace

TEST(ControllerModel, AnswersTheVersionRequest) {
    // The "ü" is one byte in Latin-1 but two in UTF-8, so a wrong encoding would change both the
    // length byte and the text.
    for (const QString& text :
         {QStringLiteral("ZK3 V1.07"), QString::fromUtf8("ZK3 Prüfstand"), QStringLiteral("ZK3")}) {
        Bench b;
        b.model.version_text = text;
        b.tele.sender.tele_get_programmversion();
        const QByteArray latin1 = text.toLatin1();
        // Without a delay the answer is in the buffer as soon as the request is written. The raw
        // frame has to be compared before the tick, because receive() then takes it out.
        EXPECT_EQ(Bytes(b.dev->to_pc.begin(), b.dev->to_pc.end()),
                  make_frame(5, Bytes(latin1.begin(), latin1.end())));
        b.tick();
        ASSERT_EQ(b.versions.size(), 1u);
        EXPECT_EQ(b.versions[0], text);
        EXPECT_TRUE(b.versions[0].startsWith(QStringLiteral("ZK3")));
    }
}

TEST(ControllerModel, AnswersTheErrorMemory) {
    // Both ends of the byte range: code 0 must come as a message like the others, and 255 must not
    // turn negative.
    for (int code : {0, 7, 255}) {
        Bench b;
        b.model.error_code = static_cast<std::uint8_t>(code);
        b.tele.sender.tele_get_fehlerspeicher();
        b.tick();
        EXPECT_EQ(b.fehler, std::vector<int>{code});
    }
}

TEST(ControllerModel, StoresTheConfigurationAndGivesItBack) {
    Bench b;
    sim_konfig_t sent{};
    // As 7 shares no factor with 256, the 96 values all differ even after wrapping (i = 37 gives
    // 262, stored as 6). A shifted or swapped byte therefore shows.
    for (std::size_t i = 0; i < 96; ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + 3);
    b.tele.sender.tele_set_konfig_ZK3(to_block(sent));
    b.tick();
    EXPECT_EQ(b.acks, 1);
    EXPECT_EQ(b.naks, 0);
    EXPECT_EQ(b.model.konfig(), sent);

    b.tele.sender.tele_get_konfig_ZK3();
    b.tick();
    ASSERT_EQ(b.konfigs.size(), 1u);
    EXPECT_EQ(b.konfigs[0], sent);
}

TEST(ControllerModel, RefusesAConfigurationOfTheWrongLength) {
    // Nothing, a single byte, one less and one more than the 96 expected, and the most that a
    // one-byte length can state.
    for (std::size_t length : {0u, 1u, 95u, 97u, 255u}) {
        SCOPED_TRACE(length);
        Bench b;
        // Held by value, so the comparison at the end would notice a refused block that had been
        // stored in part.
        const sim_konfig_t before = b.model.konfig();
        // send_telegram takes data of any length, while tele_set_konfig_ZK3 takes only a whole
        // block.
        b.tele.sender.send_telegram(TeleType::SetKonfig, Bytes(length, 0x11));
        b.tick();
        EXPECT_EQ(b.naks, 1);
        EXPECT_EQ(b.acks, 0);
        EXPECT_EQ(b.model.konfig(), before);
    }
}

TEST(ControllerModel, UnknownRequestGetsNak) {
    Bench b;
    // Both types have bit 7 set and so count as requests, though the model knows neither. Each
    // gets its own NAK, with or without data.
    b.tele.sender.send_telegram(0x99, {});
    b.tele.sender.send_telegram(0xFF, Bytes{1, 2});
    b.tick();
    EXPECT_EQ(b.naks, 2);
}

// Types without bit 7 are the controller's own; the PC never sends them.
TEST(ControllerModel, FramesOfControllerTypesAreNoRequests) {
    Bench b;
    b.tele.sender.send_telegram(TeleType::Ack, {});
    b.tele.sender.send_telegram(TeleType::Programmversion, Bytes{'Z'});
    // A proper request behind the two others shows that they neither block the model nor draw a
    // NAK; they only raise requests_bad.
    b.tele.sender.tele_get_programmversion();
    b.tick();
    EXPECT_EQ(b.naks, 0);
    EXPECT_EQ(b.versions.size(), 1u);
    EXPECT_EQ(b.model.counters().requests, 1u);
    EXPECT_EQ(b.model.counters().requests_bad, 2u);
}

TEST(ControllerModel, StartBlockIsOneTheProgramCouldHaveBuilt) {
    Bench b;
    b.tele.sender.tele_get_konfig_ZK3();
    b.tick();
    const sim_konfig_t k = ControllerModel::default_konfig();
    ASSERT_EQ(b.konfigs.size(), 1u);
    EXPECT_EQ(b.konfigs[0], k);

    std::set<std::uint32_t> codes;
    // A row takes three bytes, so the 13 rows fill bytes 0 to 38. Nine digits of two bits make 18
    // bits, which leaves the third byte only its lowest two: hence the limit of 3.
    for (int r = 0; r < 13; ++r) {
        const auto i = static_cast<std::size_t>(3 * r);
        EXPECT_EQ(k[i] & 0x3F, 0x1A) << "A7 to A9 as the program inserts them, row " << r;
        EXPECT_LE(k[i + 2], 3) << r;
        codes.insert(b.model.row_code(r));
    }
    EXPECT_EQ(codes.size(), 13u) << "every row has a code of its own";
    // "+" is the digit 3. A1 sits in bits 16 and 17, which gives the 03 in front; 1A is the fixed
    // end that the loop checked.
    EXPECT_EQ(b.model.row_code(0), 0x03001Au);  // NO: A1 "+"
    EXPECT_EQ(k[39], 255);
    EXPECT_EQ(k[40], 248);
    EXPECT_EQ(k[53], 255);
    EXPECT_EQ(k[54], 240);
    EXPECT_EQ(k[68], 255);
    EXPECT_EQ(k[69], 248);
    // Covers bytes 41 to 52, 55 to 66 and the pairs from 70 to 93. With the single bytes checked
    // around it, 39 to 95 are covered without a gap.
    for (int z = 0; z < 12; ++z) {
        const auto zi = static_cast<std::size_t>(z);
        EXPECT_TRUE(k[41 + zi] >= 1 && k[41 + zi] <= 130);
        EXPECT_TRUE(k[55 + zi] >= 1 && k[55 + zi] <= 60);
        EXPECT_TRUE(k[70 + 2 * zi] >= 1 && k[70 + 2 * zi] <= 60);
        EXPECT_TRUE(k[71 + 2 * zi] >= 1 && k[71 + 2 * zi] <= 60);
    }
    EXPECT_TRUE(k[67] >= 1 && k[67] <= 60);
    EXPECT_TRUE(k[94] >= 1 && k[94] <= 60);
    // Only bit 7 of the last byte may be set.
    EXPECT_EQ(k[95] & 0x7F, 0);
}

TEST(ControllerModel, SensorStatusChangesLikeWeather) {
    Bench b;
    std::set<int> directions;
    std::set<int> speeds;
    std::set<std::array<std::uint8_t, 7>> distinct;
    int day = 0;
    int night = 0;
    for (int s = 0; s < 360; ++s) {  // an hour, asked every ten seconds
        b.tele.sender.tele_get_sensorstatus();
        // 200 ticks of 50 ms are the ten seconds between two questions; 360 rounds make 3600
        // seconds.
        b.ticks(200);
        ASSERT_EQ(b.sensors.size(), static_cast<std::size_t>(s + 1));
        const auto& d = b.sensors.back();
        const int dir = int{d[0]};
        // The model's own weather always names one of eight directions; 0 is not accepted here.
        EXPECT_TRUE(dir >= 1 && dir <= 8) << dir;
        directions.insert(dir);
        speeds.insert(int{d[1]});
        int light = 0;
        // Bytes 2 to 5 are the light readings. A sample counts as night only if all four are 0,
        // and the hour must contain both day and night.
        for (int f = 2; f <= 5; ++f) {
            EXPECT_LE(int{d[static_cast<std::size_t>(f)]}, 130);
            light += int{d[static_cast<std::size_t>(f)]};
        }
        (light > 0 ? day : night)++;
        EXPECT_EQ(int{d[6]} & 0x07, 0) << "bits 0 to 2 are not used";
        distinct.insert(d);
    }
    EXPECT_GE(directions.size(), 2u);
    EXPECT_GE(speeds.size(), 5u);
    EXPECT_GE(distinct.size(), 100u);
    EXPECT_GT(day, 0);
    EXPECT_GT(night, 0);
}

TEST(ControllerModel, WeatherDependsOnTheSeedAndTimeOnly) {
    ControllerModel a(11);
    ControllerModel b(11);
    ControllerModel c(12);
    a.advance(45 * 60 * 1000);
    // 45 * 60 * 20 steps of 50 ms are the same 2,700,000 ms that the other models pass in one
    // call. The weather must not depend on how time is cut up, or a change of tick length would
    // change it.
    for (int i = 0; i < 45 * 60 * 20; ++i) b.advance(50);
    c.advance(45 * 60 * 1000);
    EXPECT_EQ(a.sensor_status(), b.sensor_status());
    EXPECT_NE(a.sensor_status(), c.sensor_status());
    EXPECT_EQ(a.now_ms(), b.now_ms());
}

TEST(ControllerModel, SendsXcodesOfItsRowsOnItsOwn) {
    Bench b;
    b.model.set_xcode_interval_ms(1000);
    b.ticks(100);  // five seconds
    // Reports fall due at 1000, 2000 and so on to 5000 ms. The fifth is due exactly at the end of
    // the last tick and still counts.
    ASSERT_EQ(b.xcodes.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(b.xcodes[i].telegr_nr, i);
        EXPECT_FALSE(b.xcodes[i].extendedX);
    }
}

TEST(ControllerModel, XcodesAreRowCodesSometimesOfAnotherKind) {
    Bench b(3);
    sim_konfig_t k = ControllerModel::default_konfig();
    // Row 12 starts at byte 3 * 12 = 36. 0xDA keeps the fixed 0x1A in its low six bits and has
    // bits 6 and 7, the digit A6, both set.
    k[36] = 0xDA;  // the rain row gets A6 "+" as well
    b.tele.sender.tele_set_konfig_ZK3(to_block(k));
    b.tick();
    ASSERT_EQ(b.acks, 1);

    std::set<std::uint32_t> rows;
    // Read after the ACK, so the codes belong to the block just stored and not to the start block.
    for (int r = 0; r < 13; ++r) rows.insert(b.model.row_code(r));
    b.model.set_xcode_interval_ms(100);
    b.ticks(1200);
    // 1200 ticks are 60,000 ms, at one report per 100 ms. That is enough for the one-byte report
    // number to wrap twice: reports 256 and 512 carry 0 again.
    ASSERT_EQ(b.xcodes.size(), 600u);
    int plain = 0;
    std::set<std::uint32_t> kinds;
    std::set<std::uint32_t> seen_rows;
    for (std::size_t i = 0; i < b.xcodes.size(); ++i) {
        const std::uint32_t code = code_of(b.xcodes[i]);
        EXPECT_EQ(b.xcodes[i].telegr_nr, i % 256);
        if (rows.count(code)) {
            ++plain;
            seen_rows.insert(code);
            continue;
        }
        // Only the digits A8 and A9 differ from a row code.
        const bool near_row = std::any_of(rows.begin(), rows.end(), [code](std::uint32_t r) {
            // Masking the low four bits removes A8 and A9: 0x03001A and 0x030015 both become
            // 0x030010.
            return (r & ~0xFu) == (code & ~0xFu);
        });
        EXPECT_TRUE(near_row) << std::hex << code;
        kinds.insert(code & 0xF);
    }
    EXPECT_EQ(seen_rows.size(), 13u);
    EXPECT_GT(plain, 300);
    EXPECT_LT(plain, 500);
    // 0xA cannot turn up among the kinds: the rows themselves end in it, so such a code was
    // counted as plain above.
    EXPECT_EQ(kinds, (std::set<std::uint32_t>{0x1, 0x3, 0x5, 0x6, 0x7, 0x9, 0xD}));
}

TEST(ControllerModel, NoXcodesWhenTheIntervalIsZero) {
    Bench b;
    b.model.set_xcode_interval_ms(0);
    b.ticks(1200);
    EXPECT_TRUE(b.xcodes.empty());
    EXPECT_EQ(b.model.counters().frames_sent, 0u);
}

TEST(ControllerModel, SilentAnswersNothing) {
    Bench b;
    b.model.faults.silent = true;
    // Reports are switched on so that silence is shown to cover them as well as answers.
    b.model.set_xcode_interval_ms(100);
    b.tele.sender.tele_get_programmversion();
    b.tele.sender.tele_get_sensorstatus();
    b.tele.sender.tele_set_konfig_ZK3(konfig_block_t{});
    b.ticks(100);
    EXPECT_EQ(b.answers(), 0u);
    EXPECT_TRUE(b.dev->to_pc.empty());
    EXPECT_EQ(b.model.counters().frames_sent, 0u);
    // The block sent had the right length and differs from the start block, so a silent model must
    // not have stored it either.
    EXPECT_EQ(b.model.konfig(), ControllerModel::default_konfig());
}

TEST(ControllerModel, DelayedAnswerComesInTheTickOfItsTime) {
    struct Case {
        int delay_ms;
        int tick;
    } cases[] = {{0, 1}, {30, 1}, {200, 4}, {1000, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay_ms);
        Bench b;
        b.model.faults.delay_ms = c.delay_ms;
        b.tele.sender.tele_get_programmversion();
        int arrived = 0;
        for (int t = 1; t <= 30 && arrived == 0; ++t) {
            b.tick();
            if (!b.versions.empty()) arrived = t;
        }
        EXPECT_EQ(arrived, c.tick);
    }
}

TEST(ControllerModel, IgnoresGarbageAndBrokenRequests) {
    Bench b;
    Bytes broken = make_frame(TeleType::GetSensorstatus, {});
    // An empty frame is start, type, length and two CRC bytes, so index 3 is in the CRC. Start,
    // type and length stay plausible and only the CRC gives the frame away.
    broken[3] ^= 0x01;
    // Taken as a frame, the A5 13 here would have the next start byte as its length, 165. The
    // model must not hold on to that reading, or it would swallow the good request behind.
    for (std::uint8_t x : Bytes{0x00, 0xFF, 0xA5, 0x13}) b.uart.uart_putc(x);
    for (std::uint8_t x : broken) b.uart.uart_putc(x);
    b.tele.sender.tele_get_fehlerspeicher();
    b.ticks(2);
    EXPECT_EQ(b.answers(), 1u);
    EXPECT_EQ(b.fehler.size(), 1u);
    EXPECT_GE(b.model.counters().requests_bad, 1u);
    EXPECT_EQ(b.model.counters().requests, 1u);
}

TEST(ControllerModel, GivesUpAHalfRequestAfterItsTimeout) {
    Bench b;
    // A start byte claiming a long frame, then nothing.
    for (std::uint8_t x : Bytes{0xA5, 0x81, 0xF0}) b.uart.uart_putc(x);
    // One tick more than the division gives, so the timeout has passed even if it is no multiple
    // of 50. Otherwise the version request would be taken as part of the 240 bytes announced.
    b.ticks(ControllerModel::request_timeout_ms / 50 + 1);
    b.tele.sender.tele_get_programmversion();
    b.ticks(2);
    EXPECT_EQ(b.versions.size(), 1u);
}

TEST(ControllerModel, DetachedModelHearsNothing) {
    Bench b;
    detach_model(b.model, b.dev);
    b.tele.sender.tele_get_programmversion();
    // At this interval an attached model would report in each of the ten ticks, so the zero covers
    // both directions of the line.
    b.model.set_xcode_interval_ms(50);
    b.ticks(10);
    EXPECT_EQ(b.answers(), 0u);
    EXPECT_EQ(b.model.counters().requests, 0u);
}

TEST(ControllerModel, CorruptShareIsSeededAndRoughlyKept) {
    // Returns the bytes of each frame with the count of corrupted ones, so two runs can be
    // compared down to which bits were damaged.
    auto run = [](std::uint64_t seed) {
        ControllerModel m(seed);
        m.faults.corrupt_share = 0.3;
        m.set_xcode_interval_ms(10);
        std::vector<Bytes> out;
        m.sink = [&out](const Bytes& bytes) { out.push_back(bytes); };
        m.advance(10000);
        return std::make_pair(out, m.counters().frames_corrupted);
    };
    const auto a = run(5);
    const auto b = run(5);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.first.size(), 1000u);
    // About 300 of 1000 are expected with a standard deviation near 14.5, so a margin of 50 is
    // more than three deviations.
    EXPECT_GT(a.second, 250u);
    EXPECT_LT(a.second, 350u);
    EXPECT_NE(run(6).first, a.first);
}

TEST(ControllerModel, CorruptionKeepsStartAndLengthByte) {
    ControllerModel m(9);
    m.faults.corrupt_share = 1.0;
    m.set_xcode_interval_ms(10);
    int frames = 0;
    m.on_send = [&frames](const Bytes& f, bool corrupted) {
        ++frames;
        EXPECT_TRUE(corrupted);
        EXPECT_EQ(f[0], 0xA5);
        // The length has to survive: a receiver trusting a larger one would take the next frame as
        // data, and intact frames would be lost with the corrupted one.
        EXPECT_EQ(f[2], 4);
        std::uint16_t crc = 0xFFFF;
        // Starts behind the start byte and runs through the two CRC bytes, where a remainder of 0
        // would mean an intact frame.
        for (std::size_t i = 1; i < f.size(); ++i) crc = crc16_update(crc, f[i]);
        EXPECT_NE(crc, 0) << "a changed frame must fail its CRC";
    };
    m.advance(2000);
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(m.counters().frames_intact, 0u);
}

// A long conversation under faults: every frame the model sent intact reaches
// its hook exactly once, and nothing else does.
TEST(ControllerModel, FaultsLetEveryIntactFrameThroughOnce) {
    struct Case {
        const char* name;
        SimFaults faults;
    } cases[] = {
        {"corrupt", {false, 0, 0.25, false, false, false}},
        {"split", {false, 0, 0.0, true, false, false}},
        {"noise", {false, 0, 0.0, false, true, false}},
        {"all", {false, 0, 0.3, true, true, false}},
        {"all, late", {false, 120, 0.3, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(21);
        b.model.faults = c.faults;
        b.model.set_xcode_interval_ms(170);
        // The PC side draws from its own generator, so its choices do not shift the model's random
        // sequence.
        SimRandom pc(99);
        sim_konfig_t sent = ControllerModel::default_konfig();
        // 4000 ticks are 200 seconds, about 1176 reports at 170 ms. With 30 percent corrupted some
        // 820 remain, well above the 500 asked for below.
        for (int t = 0; t < 4000; ++t) {
            if (pc.chance(0.2)) {
                switch (pc.below(5)) {
                    case 0:
                        b.tele.sender.tele_get_programmversion();
                        break;
                    case 1:
                        b.tele.sender.tele_get_fehlerspeicher();
                        break;
                    case 2:
                        b.tele.sender.tele_get_sensorstatus();
                        break;
                    case 3:
                        b.tele.sender.tele_get_konfig_ZK3();
                        break;
                    case 4:
                        // One byte changes at a time, but the whole block goes out, so sent stays
                        // equal to what the model should hold.
                        sent[pc.below(96)] = static_cast<std::uint8_t>(pc.below(256));
                        b.tele.sender.tele_set_konfig_ZK3(to_block(sent));
                        break;
                }
            }
            b.tick();
        }
        // Stops new reports and gives held-back output a second to drain, far more than the
        // longest delay of 120 ms. The counters can match the hooks only once nothing is pending.
        b.model.set_xcode_interval_ms(0);
        b.ticks(20);
        ASSERT_FALSE(b.model.output_pending());

        const SimCounters& n = b.model.counters();
        EXPECT_EQ(static_cast<std::uint64_t>(b.acks), n.intact_by_type[type_code(TeleType::Ack)]);
        // The faults act on what the model sends, not on what it hears, so each request arrives
        // whole and none is refused.
        EXPECT_EQ(b.naks, 0);
        EXPECT_EQ(b.versions.size(), n.intact_by_type[type_code(TeleType::Programmversion)]);
        EXPECT_EQ(b.fehler.size(), n.intact_by_type[type_code(TeleType::Fehlermeldung)]);
        EXPECT_EQ(b.konfigs.size(), n.intact_by_type[type_code(TeleType::SendKonfig)]);
        EXPECT_EQ(b.sensors.size(), n.intact_by_type[type_code(TeleType::SendSensorstatus)]);
        EXPECT_EQ(b.xcodes.size(), n.intact_by_type[type_code(TeleType::Xcode)]);
        EXPECT_EQ(b.answers(), n.frames_intact);
        EXPECT_EQ(n.frames_intact + n.frames_corrupted, n.frames_sent);
        EXPECT_GT(b.xcodes.size(), 500u);
        if (c.faults.corrupt_share > 0) {
            EXPECT_GT(n.frames_corrupted, 100u);
        }
        if (c.faults.noise) {
            EXPECT_GT(n.noise_bytes, 1000u);
        }
        for (const QString& v : b.versions) EXPECT_EQ(v, QStringLiteral("ZK3 V1.07"));
        // X-code numbers only go up, with gaps where a report was corrupted.
        for (std::size_t i = 1; i < b.xcodes.size(); ++i)
            EXPECT_NE(b.xcodes[i].telegr_nr, b.xcodes[i - 1].telegr_nr);
        // Holds even where the ACK was corrupted on its way back, as the block had been stored by
        // then.
        EXPECT_EQ(b.model.konfig(), sent);
    }
}
