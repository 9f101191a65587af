/*
 * Checks the telegram layer from both ends: the exact bytes a request puts on the line, and what a
 * tick makes of the bytes queued for the PC. A typical receiver test builds a LinkRig, queues
 * bytes, ticks, and then compares the hook calls collected by take_calls, the records in
 * rig.tele.records and the bytes left in dev->to_pc. Frames are a start byte 0xA5, type, length,
 * payload and two CRC bytes. Nothing is decoded until tick runs, so the order of queue and tick is
 * part of what is tested. Records keep their flags, which is why table cases build a new rig each.
 */
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using Calls = std::vector<std::string>;

// --- Framing ---

TEST(Crc16, CheckValueAndFrameResidue) {
    // The sum starts at 0xFFFF, the same start value the receiver test below expects before type
    // and length are added. With another start value neither the check value nor the bytes of the
    // worked frames would come out.
    std::uint16_t crc = 0xFFFF;
    for (char c : std::string("123456789")) crc = crc16_update(crc, static_cast<std::uint8_t>(c));
    EXPECT_EQ(crc, 0x29B1);
    // Running on over the CRC bytes, high byte first, leaves zero.
    crc = crc16_update(crc, 0x29);
    // The order matters: 0x29 and then 0xB1 brings the sum to zero, so the sender has to put the
    // high byte on the line first. It also means a sum run over a whole frame after its start
    // byte, CRC included, ends at zero.
    crc = crc16_update(crc, 0xB1);
    EXPECT_EQ(crc, 0);
}

// A request without payload is five bytes: 0xA5, type, length 0 and the CRC over type and length.
// For type 0x81 the sum over 81 00 is 0x35A6, sent as 35 A6. The ACK case goes through
// send_telegram directly and shows that the general path builds the same layout as the named
// requests.
TEST(Sender, RequestsGiveTheWorkedFrames) {
    struct Case {
        const char* name;
        std::function<void(TeleSender&)> send;
        Bytes bytes;
    } cases[] = {
        {"programmversion",
         [](TeleSender& s) { s.tele_get_programmversion(); },
         {0xA5, 0x81, 0x00, 0x35, 0xA6}},
        {"fehlerspeicher",
         [](TeleSender& s) { s.tele_get_fehlerspeicher(); },
         {0xA5, 0x82, 0x00, 0x60, 0xF5}},
        {"get_konfig",
         [](TeleSender& s) { s.tele_get_konfig_ZK3(); },
         {0xA5, 0x97, 0x00, 0x9C, 0x73}},
        {"sensorstatus",
         [](TeleSender& s) { s.tele_get_sensorstatus(); },
         {0xA5, 0x98, 0x00, 0x8C, 0x4D}},
        {"ACK", [](TeleSender& s) { s.send_telegram(2, {}); }, {0xA5, 0x02, 0x00, 0x7B, 0x6D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        c.send(rig.tele.sender);
        EXPECT_EQ(rig.dev->from_pc, c.bytes) << c.name;
    }
}

// The length byte is 0x60, which is 96, so the frame has 3 + 96 + 2 = 101 bytes. Element i of the
// block holds i and must go out as byte i, which would reveal a swapped or shifted element. The
// size is asserted first, so that a frame of the wrong length stops the test before the contents
// are compared.
TEST(Sender, SetKonfigFrame) {
    LinkRig rig;
    konfig_block_t block{};
    for (int i = 0; i < 96; ++i) block[static_cast<std::size_t>(i)] = i;
    rig.tele.sender.tele_set_konfig_ZK3(block);
    Bytes expected = {0xA5, 0x96, 0x60};
    for (int i = 0; i < 96; ++i) expected.push_back(static_cast<std::uint8_t>(i));
    expected.push_back(0x83);
    expected.push_back(0xAB);
    ASSERT_EQ(rig.dev->from_pc.size(), 101u);
    EXPECT_EQ(rig.dev->from_pc, expected);
}

TEST(Sender, StartByteIsOutsideTheCrc) {
    Bytes out;
    TeleSender s([&out](std::uint8_t b) { out.push_back(b); });
    // A leftover sum is planted on purpose. send_frame_start has to replace it with the start
    // value after or while sending 0xA5 and then count only type and length; if it kept 0x1234 or
    // counted the start byte, send_crc would not give 35 A6.
    s.crc_tx = 0x1234;
    s.send_frame_start(0x81, 0);
    EXPECT_EQ(out, (Bytes{0xA5, 0x81, 0x00}));
    s.send_crc();
    EXPECT_EQ(out, (Bytes{0xA5, 0x81, 0x00, 0x35, 0xA6}));
    EXPECT_EQ(make_frame(0x81, {}), out);
}

// --- Receiver: its states ---

TEST(Receiver, BeforeTheFirstOpeningTheFirstTickFlushes) {
    // Built with false, the rig leaves the receiver outside its search with the frame timer at 0.
    // That is also how a frame looks when its time has run out, so the first tick puts the
    // receiver into the search and reports nothing.
    LinkRig rig(false);
    EXPECT_FALSE(rig.tele.receiver_state().rx_searching);
    EXPECT_EQ(rig.timers.timer_telegramm, 0);
    rig.tick();
    EXPECT_TRUE(rig.tele.receiver_state().rx_searching);
    EXPECT_TRUE(rig.calls.empty());
}

// Five bytes is the shortest possible frame, so with four queued the receiver does not even take
// the start byte. The 20 ticks are twice the frame timer of 10 and show that no timeout runs while
// searching: the four bytes are still there when 0x6D completes the ACK.
TEST(Receiver, FewerThanFiveBytesStayQueued) {
    LinkRig rig;
    rig.queue({0xA5, 0x02, 0x00, 0x7B});
    for (int i = 0; i < 20; ++i) rig.tick();
    EXPECT_EQ(rig.dev->to_pc.size(), 4u);
    EXPECT_TRUE(rig.tele.receiver_state().rx_searching);
    EXPECT_TRUE(rig.calls.empty());
    rig.queue({0x6D});
    rig.tick();
    EXPECT_EQ(rig.take_calls(), Calls{"ack"});
    EXPECT_TRUE(rig.dev->to_pc.empty());
}

TEST(Receiver, OnlyAnAckGivesOneAckInTheSameTick) {
    LinkRig rig;
    rig.queue({0xA5, 0x02, 0x00, 0x7B, 0x6D});
    rig.tick();
    EXPECT_EQ(rig.take_calls(), Calls{"ack"});
    EXPECT_TRUE(rig.tele.records.t_tele_ack.empfangen);
    // take_calls has emptied the list, so this second tick shows that a decoded frame is reported
    // once, although its record still exists.
    rig.tick();
    EXPECT_TRUE(rig.calls.empty());
}

TEST(Receiver, BytesBeforeAStartByteAreDiscarded) {
    // The last case is an ACK without its start byte, which must count as noise and not as a
    // frame. In the first case one stray byte and four frame bytes make five, just enough for the
    // search to run; it drops the stray byte and stops with four bytes, too few to go on until the
    // last one arrives.
    struct Case {
        Bytes stray;
    } cases[] = {{{0x00}}, {{0x5A, 0xFF, 0x13}}, {{0x02, 0x00, 0x7B, 0x6D}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        LinkRig rig;
        Bytes bytes = c.stray;
        for (std::uint8_t b : frame(2, {})) bytes.push_back(b);
        // Everything but the last byte: the stray bytes go, the frame waits.
        rig.queue(Bytes(bytes.begin(), bytes.end() - 1));
        rig.tick();
        EXPECT_TRUE(rig.calls.empty());
        EXPECT_EQ(rig.dev->to_pc.size(), 4u);
        rig.queue({bytes.back()});
        rig.tick();
        EXPECT_EQ(rig.take_calls(), Calls{"ack"});
    }
}

// Of the six queued bytes the header takes three, and A, B and C stay in the queue until the rest
// of the frame is there. rx_remaining is 8 payload bytes plus 2 CRC bytes. The timer is also 10,
// but that counts ticks and has nothing to do with the length.
TEST(Receiver, StartByteTakesTheHeaderAndLoadsTheFrameTimer) {
    LinkRig rig;
    rig.queue({0xA5, 0x05, 0x08, 'A', 'B', 'C'});
    rig.tick();
    EXPECT_FALSE(rig.tele.receiver_state().rx_searching);
    EXPECT_EQ(rig.tele.receiver_state().rx_type, 5);
    EXPECT_EQ(rig.tele.receiver_state().rx_length, 8);
    EXPECT_EQ(rig.tele.receiver_state().rx_remaining, 10);
    EXPECT_EQ(rig.tele.receiver_state().crc_rx, crc16_update(crc16_update(0xFFFF, 0x05), 0x08));
    EXPECT_EQ(rig.timers.timer_telegramm, 10);
    EXPECT_EQ(rig.dev->to_pc.size(), 3u);
    EXPECT_TRUE(rig.calls.empty());
}

// A5 05 08 and three bytes come in the tick that takes the start byte; the
// rest comes just before tick `late`.
TEST(Receiver, SlowFrameIsAbandonedAtTheTenthTick) {
    // The whole frame has 13 bytes: 6 are queued at first, 7 follow. Tick 0 takes the header and
    // loads the timer with 10. With late = 9 the rest still arrives in time. With late = 10 the
    // timeout finds 3 + 7 + 5 bytes queued and discards them, the ACK included. With late = 12
    // tick 10 has already dropped the 3 bytes, so the 7 late ones are skipped as noise and the ACK
    // behind them is decoded.
    const Bytes whole = frame(5, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
    struct Case {
        int late;
        Calls calls;
    } cases[] = {
        {1, {"version ABCDEFGH", "ack"}},
        {5, {"version ABCDEFGH", "ack"}},
        {9, {"version ABCDEFGH", "ack"}},
        // Dropped with everything queued behind it, nothing reported.
        {10, {}},
        // Dropped before the rest came; the rest is searched like noise.
        {12, {"ack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.late);
        LinkRig rig;
        rig.queue(Bytes(whole.begin(), whole.begin() + 6));
        rig.tick();
        for (int t = 1; t < c.late; ++t) {
            rig.tick();
            EXPECT_EQ(rig.dev->to_pc.size(), t < 10 ? 3u : 0u) << "tick " << t;
        }
        rig.queue(Bytes(whole.begin() + 6, whole.end()));
        rig.queue(frame(2, {}));
        rig.tick();
        EXPECT_EQ(rig.take_calls(), c.calls);
        EXPECT_TRUE(rig.dev->to_pc.empty());
        EXPECT_TRUE(rig.tele.receiver_state().rx_searching);
        // Whatever happened to the slow frame, the receiver must be usable at once: an ACK queued
        // now has to come through in the very next tick.
        rig.queue(frame(2, {}));
        rig.tick();
        EXPECT_EQ(rig.take_calls(), Calls{"ack"});
    }
}

// The bytes are A5 06 01 42 and the CRC. Position 2 is left out because flipping the length from 1
// to 17 would make the receiver wait for 19 more bytes, while 11 are queued, and the good frame
// behind would be swallowed. In the tested positions the frame keeps its extent, so the next
// search begins exactly at the following start byte.
TEST(Receiver, CorruptedFrameIsDroppedAndTheNextOneDecoded) {
    // Type, payload and both CRC bytes; a wrong length makes a different frame.
    for (std::size_t pos : {1, 3, 4, 5}) {
        SCOPED_TRACE(pos);
        LinkRig rig;
        Bytes bytes = frame(6, {0x42});
        bytes[pos] ^= 0x10;
        const Bytes v = frame(5, {'Z', 'K', '3'});
        bytes.insert(bytes.end(), v.begin(), v.end());
        rig.queue(bytes);
        rig.tick();
        EXPECT_EQ(rig.take_calls(), Calls{"version ZK3"});
        EXPECT_FALSE(rig.tele.records.t_tele_fehlermeldung.empfangen);
        EXPECT_TRUE(rig.dev->to_pc.empty());
    }
}

// One tick goes on decoding until the queue holds no further frame, and the hooks run in the order
// of arrival. A frame with payload comes first, so a wrong step over its length would spoil the
// two behind it.
TEST(Receiver, TwoFramesInOneTickInOrder) {
    LinkRig rig;
    Bytes bytes = frame(6, {0x07});
    for (std::uint8_t b : frame(1, {})) bytes.push_back(b);
    for (std::uint8_t b : frame(3, {})) bytes.push_back(b);
    rig.queue(bytes);
    rig.tick();
    EXPECT_EQ(rig.take_calls(), (Calls{"fehler 7", "nak", "busy"}));
    EXPECT_TRUE(rig.dev->to_pc.empty());
}

// 20 is the first type past the known range and 255 the largest a byte can hold. Their length
// bytes still count: payload and CRC are taken from the queue as for a known type, otherwise the
// payload would be searched for start bytes.
TEST(Receiver, TypeAboveNineteenIsConsumedWithoutEffect) {
    LinkRig rig;
    Bytes bytes = frame(25, {1, 2, 3, 4});
    for (std::uint8_t b : frame(20, {})) bytes.push_back(b);
    for (std::uint8_t b : frame(255, {9})) bytes.push_back(b);
    rig.queue(bytes);
    rig.tick();
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(rig.dev->to_pc.empty());
    EXPECT_TRUE(rig.tele.receiver_state().rx_searching);
    rig.queue(frame(2, {}));
    rig.tick();
    EXPECT_EQ(rig.take_calls(), Calls{"ack"});
}

// The flag is checked before and after, so it is the frame that sets it. Type 4 has no hook: its
// arrival shows in its record and the call list stays empty.
TEST(Receiver, ShortRepliesReachTheirHooks) {
    struct Case {
        std::uint8_t type;
        Calls calls;
        std::function<bool(const TeleRecords&)> flag;
    } cases[] = {
        {1, {"nak"}, [](const TeleRecords& r) { return r.t_tele_nak.empfangen; }},
        {2, {"ack"}, [](const TeleRecords& r) { return r.t_tele_ack.empfangen; }},
        {3, {"busy"}, [](const TeleRecords& r) { return r.t_tele_busy.empfangen; }},
        {4, {}, [](const TeleRecords& r) { return r.t_tele_typ4.empfangen; }},
        {16, {"ready"}, [](const TeleRecords& r) { return r.t_tele_send_ready.empfangen; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        LinkRig rig;
        EXPECT_FALSE(c.flag(rig.tele.records));
        rig.queue(frame(c.type, {}));
        rig.tick();
        EXPECT_EQ(rig.take_calls(), c.calls) << int(c.type);
        EXPECT_TRUE(c.flag(rig.tele.records)) << int(c.type);
    }
}

TEST(Receiver, ProgrammversionTexts) {
    Bytes all(255);
    for (int i = 0; i < 255; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    // Each payload byte becomes one character with the same code, so 0xE4 gives U+00E4 and the
    // text is not read as UTF-8. A zero byte is a character like the others and does not end the
    // text: 00 41 gives a name of length 2.
    struct Case {
        Bytes payload;
        QString name;
    } cases[] = {
        {{}, QString()},
        {{'Z', 'K', '3', ' ', '1', '.', '7'}, QStringLiteral("ZK3 1.7")},
        {{'Z', 0xE4, 0xFF}, QString::fromUtf8("Z\u00e4\u00ff")},
        {{0x00, 'A'}, QString(QChar(0)) + u'A'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        LinkRig rig;
        int hooked = 0;
        rig.tele.install_hooks({.hook_programmversion = [&](T_tele_programmversion& r) {
            ++hooked;
            EXPECT_EQ(r.name, c.name);
        }});
        // An old text is put in first, so that the case with an empty payload proves the name is
        // replaced and not merely left alone.
        rig.tele.records.t_tele_programmversion.name = QStringLiteral("alt");
        rig.queue(frame(5, c.payload));
        rig.tick();
        EXPECT_EQ(hooked, 1);
        EXPECT_EQ(rig.tele.records.t_tele_programmversion.name, c.name);
        EXPECT_EQ(rig.tele.records.t_tele_programmversion.name.size(),
                  static_cast<qsizetype>(c.payload.size()));
        EXPECT_TRUE(rig.tele.records.t_tele_programmversion.empfangen);
    }
    LinkRig rig;
    // 255 bytes is the longest payload the one-byte length can announce. Byte i holds i + 1, so
    // index 0xE3 must read 0xE4 and index 254 must read 0xFF.
    rig.queue(frame(5, all));
    rig.tick();
    const QString name = rig.tele.records.t_tele_programmversion.name;
    ASSERT_EQ(name.size(), 255);
    EXPECT_EQ(name[0xE3], QChar(0xE4));
    EXPECT_EQ(name[254], QChar(0xFF));
}

TEST(Receiver, FehlermeldungIsHandedOverByValue) {
    LinkRig rig;
    // 0xC8 has its top bit set. The hook must see 200; a signed reading would give -56.
    rig.queue(frame(6, {0xC8}));
    rig.tick();
    EXPECT_EQ(rig.take_calls(), Calls{"fehler 200"});
    EXPECT_EQ(rig.tele.records.t_tele_fehlermeldung.code, 0xC8);
    EXPECT_TRUE(rig.tele.records.t_tele_fehlermeldung.empfangen);
}

TEST(Receiver, EmptySlotsAreSkipped) {
    LinkRig rig;
    // This clears the hooks of the rig, one for each of the ten types sent below. Each frame
    // carries 96 bytes, as many as the longest decoder here reads, so none is short of data. The
    // record of type 19, the last one sent, shows that decoding goes on without a hook.
    rig.tele.install_hooks({});
    Bytes bytes;
    for (const std::uint8_t t : Bytes{1, 2, 3, 5, 6, 12, 16, 17, 18, 19})
        for (std::uint8_t b : frame(t, Bytes(96, 1))) bytes.push_back(b);
    rig.queue(bytes);
    rig.tick();
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(rig.tele.records.t_tele_get_sensorstatus.empfangen);
    EXPECT_TRUE(rig.dev->to_pc.empty());
}

// Each type must reach the hook in its own place of register_tele_hooks, the
// documented positional way to fill the table.
TEST(Receiver, RegisterOrderOfTheHooks) {
    struct Case {
        std::uint8_t type;
        Bytes payload;
        std::string call;
    } cases[] = {
        {1, {}, "nak"},
        {2, {}, "ack"},
        {3, {}, "busy"},
        {5, {'V'}, "version V"},
        {16, {}, "ready"},
        {18, Bytes(96, 4), "konfig 4..4"},
        {19, {1, 2, 3, 4, 5, 6, 7}, "sensor 1 2 3 4 5 6 7"},
        {12, {9, 8, 7, 6}, "xcode 9 8 7 6"},
        {6, {3}, "fehler 3"},
        {17, {0, 1, 0, 0, 0}, "typ17 0 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        LinkRig rig;
        // The cases stand in the order of the parameters. Hooks of the same signature would still
        // compile if swapped, so only the recorded call tells them apart. Exactly one call per
        // frame also shows that registering replaces the hooks the rig had before.
        const TeleHooks h = rig.recording_hooks();
        rig.tele.register_tele_hooks(h.hook_nak, h.hook_ack, h.hook_busy, h.hook_programmversion,
                                     h.hook_send_ready, h.hook_send_konfig,
                                     h.hook_send_sensorstatus, h.hook_xcode, h.hook_fehlermeldung,
                                     h.hook_typ17);
        rig.queue(frame(c.type, c.payload));
        rig.tick();
        EXPECT_EQ(rig.take_calls(), Calls{c.call}) << int(c.type);
    }
}

// --- The catalogue of data-bearing types ---

TEST(Catalogue, DecodersStoreTheirRecords) {
    Bytes konfig(96);
    for (int i = 0; i < 96; ++i) konfig[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    Bytes konfig_ff = konfig;
    // A value of 0xFF in the middle must be stored as 255 and not as -1. The recorded call names
    // just the first and last value, so it stays "0..95" and the record itself has to be checked.
    konfig_ff[17] = 0xFF;
    Bytes sub2 = {2};
    for (int i = 0; i < 32; ++i) sub2.push_back(static_cast<std::uint8_t>(0xE0 + i));

    struct Case {
        const char* name;
        std::uint8_t type;
        Bytes payload;
        Calls calls;
        std::function<void(const TeleRecords&)> check;
    } cases[] = {
        {"type 0 subtype 0",
         0,
         {0, 0x01, 0x00, 0x34, 0x12, 0x80, 0x01},
         {},
         [](const TeleRecords& r) {
             // The first payload byte is the subtype, then come three words with the low byte
             // first: 34 12 is 0x1234 and 80 01 is 0x0180. The two flags are bits 8 and 7 of the
             // last word, and both are set in 0x0180.
             EXPECT_EQ(r.t_tele_typ0_status.words[0], 1);
             EXPECT_EQ(r.t_tele_typ0_status.words[1], 0x1234);
             EXPECT_EQ(r.t_tele_typ0_status.words[2], 0x0180);
             EXPECT_TRUE(r.t_tele_typ0_status.flag_bit8);
             EXPECT_TRUE(r.t_tele_typ0_status.flag_bit7);
             EXPECT_TRUE(r.t_tele_typ0_status.empfangen);
             EXPECT_FALSE(r.t_tele_typ0_daten.empfangen);
         }},
        {"type 0 subtype 0, flags clear",
         0,
         {0, 0, 0, 0, 0, 0x7F, 0xFE},
         {},
         [](const TeleRecords& r) {
             // 0xFE7F has every bit set except 8 and 7, so a flag taken from a neighbouring bit
             // would wrongly read true.
             EXPECT_EQ(r.t_tele_typ0_status.words[2], 0xFE7F);
             EXPECT_FALSE(r.t_tele_typ0_status.flag_bit8);
             EXPECT_FALSE(r.t_tele_typ0_status.flag_bit7);
             EXPECT_TRUE(r.t_tele_typ0_status.empfangen);
         }},
        {"type 0 subtype 1",
         0,
         {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {},
         [](const TeleRecords& r) {
             // Subtype 1 is consumed without storing anything; the 0xFF bytes would show if they
             // had been read as status words.
             EXPECT_FALSE(r.t_tele_typ0_status.empfangen);
             EXPECT_FALSE(r.t_tele_typ0_daten.empfangen);
             EXPECT_EQ(r.t_tele_typ0_status.words[0], 0);
         }},
        {"type 0 subtype 2",
         0,
         sub2,
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ0_daten.bytes[0], 0xE0);
             EXPECT_EQ(r.t_tele_typ0_daten.bytes[31], 0xFF);
             EXPECT_TRUE(r.t_tele_typ0_daten.empfangen);
             EXPECT_FALSE(r.t_tele_typ0_status.empfangen);
         }},
        {"type 7",
         7,
         {0x78, 0x56, 0x34, 0x12},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ7.value, 0x12345678u);
             EXPECT_TRUE(r.t_tele_typ7.empfangen);
         }},
        {"type 8",
         8,
         {0x34, 0x12},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ8.value, 0x1234);
             EXPECT_TRUE(r.t_tele_typ8.empfangen);
         }},
        {"type 9",
         9,
         {1, 2, 3, 4},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ9.bytes, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
             EXPECT_TRUE(r.t_tele_typ9.empfangen);
         }},
        {"type 10",
         10,
         {5, 6, 7, 8},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ10.bytes, (std::array<std::uint8_t, 4>{5, 6, 7, 8}));
             EXPECT_TRUE(r.t_tele_typ10.empfangen);
             EXPECT_FALSE(r.t_tele_typ9.empfangen);
         }},
        {"type 11",
         11,
         {0xAB, 0xCD},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ11.bytes, (std::array<std::uint8_t, 2>{0xAB, 0xCD}));
             EXPECT_TRUE(r.t_tele_typ11.empfangen);
         }},
        {"type 12",
         12,
         {0x07, 0x01, 0x02, 0x03},
         {"xcode 7 1 2 3"},
         [](const TeleRecords& r) {
             const auto& x = r.t_tele_xcode;
             EXPECT_EQ(x.telegr_nr, 7);
             EXPECT_EQ(x.Data[0], 1);
             EXPECT_EQ(x.Data[1], 2);
             EXPECT_EQ(x.Data[2], 3);
             EXPECT_EQ(x.trx_nr, 0);
             EXPECT_EQ(x.x_befehlscode, 0);
             EXPECT_EQ(x.ext_x_befehlscode, 0);
             EXPECT_FALSE(x.extendedX);
             EXPECT_TRUE(x.empfangen);
         }},
        {"type 13",
         13,
         {1, 2, 3, 4, 5, 6},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ13.bytes, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
             EXPECT_TRUE(r.t_tele_typ13.empfangen);
         }},
        {"type 14",
         14,
         {0x99},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ14.bytes[0], 0x99);
             EXPECT_TRUE(r.t_tele_typ14.empfangen);
         }},
        {"type 15",
         15,
         {4, 3, 2, 1},
         {},
         [](const TeleRecords& r) {
             EXPECT_EQ(r.t_tele_typ15.bytes, (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
             EXPECT_TRUE(r.t_tele_typ15.empfangen);
         }},
        {"type 17",
         17,
         {0x80, 0x1F, 0x01, 0x02, 0x03},
         {"typ17 1 15 197121"},
         [](const TeleRecords& r) {
             // The flag is the top bit of the first byte, and the value is the low half of the
             // second, so 0x1F gives 15. The count is three bytes, lowest first: 01 02 03 is 3 *
             // 65536 + 2 * 256 + 1 = 197121. The next case turns the bits round: 0x7F gives flag 0
             // and 0xF0 gives value 0.
             EXPECT_EQ(r.t_tele_typ17.flag, 1);
             EXPECT_EQ(r.t_tele_typ17.value, 15);
             EXPECT_EQ(r.t_tele_typ17.count, 3u * 65536 + 2 * 256 + 1);
             EXPECT_TRUE(r.t_tele_typ17.empfangen);
         }},
        {"type 17, flag clear",
         17,
         {0x7F, 0xF0, 0xFF, 0xFF, 0xFF},
         {"typ17 0 0 16777215"},
         [](const TeleRecords& r) { EXPECT_EQ(r.t_tele_typ17.count, 16777215u); }},
        {"type 18",
         18,
         konfig,
         {"konfig 0..95"},
         [](const TeleRecords& r) {
             for (int i = 0; i < 96; ++i)
                 EXPECT_EQ(r.t_tele_get_konfig_ZK3.Data[static_cast<std::size_t>(i)], i);
             EXPECT_TRUE(r.t_tele_get_konfig_ZK3.empfangen);
         }},
        {"type 18 with 0xFF",
         18,
         konfig_ff,
         {"konfig 0..95"},
         [](const TeleRecords& r) { EXPECT_EQ(r.t_tele_get_konfig_ZK3.Data[17], 255); }},
        {"type 19",
         19,
         Bytes(7, 0),
         {"sensor 0 0 0 0 0 0 0"},
         [](const TeleRecords& r) {
             for (const auto b : r.t_tele_get_sensorstatus.Data) EXPECT_EQ(b, 0);
             EXPECT_TRUE(r.t_tele_get_sensorstatus.empfangen);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.queue(frame(c.type, c.payload));
        rig.tick();
        EXPECT_EQ(rig.take_calls(), c.calls);
        c.check(rig.tele.records);
    }
}

// Both frames are decoded in one tick and type 8 has no hook, so the first value, 0x1234, is gone
// before anyone can look. A record holds the latest frame, not a queue of them.
TEST(Catalogue, RecordsKeepTheirFlagAndAreOverwritten) {
    LinkRig rig;
    rig.queue(frame(8, {0x34, 0x12}));
    rig.queue(frame(8, {0x01, 0x00}));
    rig.tick();
    EXPECT_EQ(rig.tele.records.t_tele_typ8.value, 1);
    EXPECT_TRUE(rig.tele.records.t_tele_typ8.empfangen);
}

// Type 14 reads one byte, type 12 four and type 2 none; what is left over is dropped with its
// frame. The CRC still covers the full payload. If the surplus stayed queued or spilled into the
// record, the calls that follow would not be these two.
TEST(Catalogue, LongPayloadIsCutToWhatTheTypeReads) {
    LinkRig rig;
    Bytes bytes = frame(14, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    for (std::uint8_t b : frame(12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) bytes.push_back(b);
    for (std::uint8_t b : frame(2, {0xAA})) bytes.push_back(b);
    rig.queue(bytes);
    rig.tick();
    EXPECT_EQ(rig.take_calls(), (Calls{"xcode 1 2 3 4", "ack"}));
    EXPECT_EQ(rig.tele.records.t_tele_typ14.bytes[0], 0x01);
}

// --- Robustness ---

// A flood far above the line's rate is taken a bounded share per call, in
// order and whole, so a tick never holds the event loop for long; noise too.
TEST(Receiver, AFloodIsTakenABoundedShareAtATime) {
    LinkRig rig;
    const Bytes code = frame(TeleType::Xcode, {1, 2, 3, 4});
    constexpr int kCodes = 10'000;
    Bytes flood(1000, 0x00);  // noise before the codes
    for (int i = 0; i < kCodes; ++i) flood.insert(flood.end(), code.begin(), code.end());
    rig.queue(flood);
    std::size_t calls = 0;
    std::size_t ticks = 0;
    // The flood is 1000 + 10,000 * 9 = 91,000 bytes. The limit of 1000 ticks ends the loop if the
    // receiver stops taking bytes; the count of calls then fails instead of the test hanging.
    while (!rig.dev->to_pc.empty() && ticks < 1000) {
        const std::size_t before = rig.dev->to_pc.size();
        rig.tick();
        ++ticks;
        // The share may be exceeded, because a frame already begun is finished; two code frames,
        // 18 bytes, are allowed for that.
        EXPECT_LE(before - rig.dev->to_pc.size(),
                  static_cast<std::size_t>(Telegramme::kMaxBytesPerCall + 2 * code.size()));
        const auto taken = rig.take_calls();
        for (const auto& c : taken) EXPECT_EQ(c, "xcode 1 2 3 4");
        calls += taken.size();
    }
    EXPECT_EQ(calls, static_cast<std::size_t>(kCodes));
    // The counterpart of the bound above: if no tick takes more than that share, emptying the
    // queue needs at least this many ticks.
    EXPECT_GE(ticks, flood.size() / (Telegramme::kMaxBytesPerCall + 2 * code.size()));
}

// Random bytes (start bytes included) in random chunks; afterwards a good
// frame sent every tick must get through within the frame timeout and from
// then on every time.
TEST(Receiver, RandomStreamsNeverStopALaterGoodFrame) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        LinkRig rig;
        const int length = static_cast<int>(rng() % 3000);
        Bytes noise;
        for (int i = 0; i < length; ++i) {
            // Plenty of start bytes and small lengths, so that frames begin often.
            const std::uint32_t pick = rng() % 8;
            // About one byte in eight is a sure start byte and one in eight is below 20, a
            // plausible type or a short length. The rest are arbitrary and may be 0xA5 too.
            noise.push_back(pick == 0   ? 0xA5
                            : pick == 1 ? static_cast<std::uint8_t>(rng() % 20)
                                        : static_cast<std::uint8_t>(rng()));
        }
        // Now and then a real frame inside the noise.
        for (int k = 0; k < 5; ++k) {
            const Bytes f = frame(static_cast<std::uint8_t>(rng() % 22), Bytes(rng() % 12, 0x5A));
            const std::size_t at = noise.empty() ? 0 : rng() % noise.size();
            noise.insert(noise.begin() + static_cast<std::ptrdiff_t>(at), f.begin(), f.end());
        }
        std::size_t at = 0;
        while (at < noise.size()) {
            // A chunk may be empty, which gives a tick without new bytes and lets the frame timer
            // run while a false frame is open.
            const std::size_t n = std::min<std::size_t>(rng() % 300, noise.size() - at);
            rig.queue(Bytes(noise.begin() + static_cast<std::ptrdiff_t>(at),
                            noise.begin() + static_cast<std::ptrdiff_t>(at + n)));
            at += n;
            rig.tick();
            ASSERT_LE(rig.tele.receiver_state().rx_pos, rig.tele.receiver_state().rx_buffer.size());
        }
        // Noise can contain frames with a correct CRC, the inserted ones above all, so the calls
        // made so far are thrown away before the good frames are counted.
        rig.take_calls();

        const Bytes good = frame(6, {0x5C});
        int first = -1;
        for (int t = 0; t < 40; ++t) {
            rig.queue(good);
            rig.tick();
            const Calls calls = rig.take_calls();
            if (first < 0 && !calls.empty()) first = t;
            if (first >= 0) {
                EXPECT_EQ(calls, Calls{"fehler 92"}) << "tick " << t;
            }
        }
        ASSERT_GE(first, 0);
        // The worst case: a start byte is left among fewer than five queued bytes, and its false
        // header is taken at t = 0 together with the first good frame. The timer of 10 runs out at
        // t = 10 and empties the queue, so the frame of t = 11 is the first to get through.
        EXPECT_LE(first, 11);
    }
}

// Noise without start bytes never costs a frame, however it is split.
TEST(Receiver, NoiseWithoutStartBytesCostsNothing) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        LinkRig rig;
        Bytes stream;
        int frames = 0;
        for (int k = 0; k < 50; ++k) {
            for (auto n = static_cast<std::uint32_t>(rng() % 6); n > 0; --n) {
                std::uint8_t b = static_cast<std::uint8_t>(rng());
                // A start byte in the noise would open a false frame and could swallow a real one,
                // so it is replaced here.
                stream.push_back(b == 0xA5 ? 0x00 : b);
            }
            // The payload is full of start bytes on purpose: inside a frame they are data and must
            // not restart the search, even when a chunk ends between them. The running number k
            // shows that no frame is lost, repeated or out of order.
            const Bytes f = frame(12, {static_cast<std::uint8_t>(k), 0xA5, 0xA5, 0xA5});
            stream.insert(stream.end(), f.begin(), f.end());
            ++frames;
        }
        std::size_t at = 0;
        while (at < stream.size()) {
            const std::size_t n = std::min<std::size_t>(rng() % 40, stream.size() - at);
            rig.queue(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + n)));
            at += n;
            rig.tick();
        }
        rig.tick();
        const Calls calls = rig.take_calls();
        // The count is asserted, not just expected, because the loop below indexes calls up to
        // frames.
        ASSERT_EQ(static_cast<int>(calls.size()), frames);
        for (int k = 0; k < frames; ++k)
            EXPECT_EQ(calls[static_cast<std::size_t>(k)],
                      "xcode " + std::to_string(k) + " 165 165 165");
    }
}
