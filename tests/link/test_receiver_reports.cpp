// What the receiver reports of the frames it handles, and the frames too
// short for their type, which it drops.

#include "support/link_rig.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// A rig whose receiver writes every report into a list.
struct ReportRig : LinkRig {
    Calls reports;

    explicit ReportRig(bool open = true) : LinkRig(false) {
        tele.observe_frames([this](FrameEvent event, std::span<const std::uint8_t> bytes) {
            switch (event) {
                case FrameEvent::Sent:
                    break;
                case FrameEvent::Received:
                    reports.push_back("accepted " + std::to_string(bytes[1]));
                    break;
                case FrameEvent::CrcWrong:
                    reports.push_back("crc");
                    break;
                case FrameEvent::CutOff:
                    reports.push_back("timeout");
                    break;
                case FrameEvent::TooShort:
                    reports.push_back("short");
                    break;
                case FrameEvent::Skipped:
                    reports.push_back("skipped");
                    break;
            }
        });
        if (open) uart.uart_open(0);
    }
};

// Every record's flag, so a test sees that nothing was decoded.
std::vector<bool> decoded(const TeleRecords& r) {
    return {r.t_tele_typ0_status.empfangen,
            r.t_tele_typ0_daten.empfangen,
            r.t_tele_fehlermeldung.empfangen,
            r.t_tele_typ7.empfangen,
            r.t_tele_typ8.empfangen,
            r.t_tele_typ9.empfangen,
            r.t_tele_typ10.empfangen,
            r.t_tele_typ11.empfangen,
            r.t_tele_xcode.empfangen,
            r.t_tele_typ13.empfangen,
            r.t_tele_typ14.empfangen,
            r.t_tele_typ15.empfangen,
            r.t_tele_typ17.empfangen,
            r.t_tele_get_konfig_ZK3.empfangen,
            r.t_tele_get_sensorstatus.empfangen};
}

}  // namespace

// Decoded, a short frame would read its own CRC and what earlier frames
// left in the buffer: a type 19 of length 3 changed the wind shown.
TEST(ShortFrames, EveryTypeShorterThanItsPayloadIsDroppedAndReported) {
    struct Case {
        const char* name;
        std::uint8_t type;
        Bytes head;  // leading payload bytes (the subtype of type 0)
        int needed;
    } cases[] = {
        {"type 0 without subtype", 0, {}, 1},
        {"type 0 subtype 0", 0, {0}, 7},
        {"type 0 subtype 2", 0, {2}, 33},
        {"error code", 6, {}, 1},
        {"type 7", 7, {}, 4},
        {"type 8", 8, {}, 2},
        {"type 9", 9, {}, 4},
        {"type 10", 10, {}, 4},
        {"type 11", 11, {}, 2},
        {"X-code", 12, {}, 4},
        {"type 13", 13, {}, 6},
        {"type 14", 14, {}, 1},
        {"type 15", 15, {}, 4},
        {"type 17", 17, {}, 5},
        {"configuration", 18, {}, 96},
        {"sensor status", 19, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int length : {c.needed - 1, c.needed}) {
            SCOPED_TRACE(length);
            if (length < static_cast<int>(c.head.size())) continue;
            ReportRig rig;
            // Earlier frames leave the buffer full of bytes a short frame would read.
            rig.queue(frame(18, Bytes(96, 0x55)));
            rig.tick();
            rig.take_calls();
            rig.reports.clear();
            const std::vector<bool> before = decoded(rig.tele.records);

            Bytes payload = c.head;
            payload.resize(static_cast<std::size_t>(length), 0x11);
            rig.queue(frame(c.type, payload));
            rig.queue(frame(2, {}));
            rig.tick();
            const bool is_short = length < c.needed;
            EXPECT_EQ(rig.reports, (Calls{is_short ? "short" : "accepted " + std::to_string(c.type),
                                          "accepted 2"}));
            if (is_short) {
                EXPECT_EQ(rig.take_calls(), Calls{"ack"});
                EXPECT_EQ(decoded(rig.tele.records), before);
            }
        }
    }
}

TEST(ShortFrames, TypesThatCarryNothingOrTheirOwnLengthAreNeverShort) {
    for (const std::uint8_t type : Bytes{1, 2, 3, 4, 5, 16, 25}) {
        SCOPED_TRACE(int(type));
        ReportRig rig;
        rig.queue(frame(type, {}));
        rig.tick();
        EXPECT_EQ(rig.reports, Calls{"accepted " + std::to_string(type)});
    }
}

TEST(ReceiverReports, EachDroppedFrameAndSkippedByteIsReportedWithItsReason) {
    ReportRig rig;
    Bytes bytes = {0x11, 0x22};  // noise before a frame
    const Bytes ack = frame(2, {});
    bytes.insert(bytes.end(), ack.begin(), ack.end());
    Bytes bad = frame(12, {7, 1, 2, 3});
    bad[5] ^= 0x40;
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    rig.queue(bytes);
    rig.tick();
    EXPECT_EQ(rig.reports, (Calls{"skipped", "skipped", "accepted 2", "crc"}));
    EXPECT_EQ(rig.take_calls(), Calls{"ack"});

    // A header whose rest never comes: cut off at the frame timeout, once.
    rig.reports.clear();
    rig.queue({0xA5, 0x05, 0x08, 'Z', 'K', '3'});
    for (int i = 0; i < 20; ++i) rig.tick();
    EXPECT_EQ(rig.reports, Calls{"timeout"});
}

TEST(ReceiverReports, TheFlushBeforeTheFirstOpeningIsNoTimeout) {
    ReportRig rig(false);
    for (int i = 0; i < 3; ++i) rig.tick();
    EXPECT_TRUE(rig.reports.empty());
}
