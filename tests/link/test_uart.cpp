/*
 * Checks the countdown timers and the UART layer against a simulated serial port. uart_open()
 * stores the port number, clears the timers and tells the listener even when it fails; on success
 * it also flushes the input and starts the receiver's search for a frame. The rig is built closed
 * where a test opens the port itself, and its device queues show what passed in either direction.
 */
#include "support/link_rig.h"

#include <gtest/gtest.h>

namespace {

// The openings and bytes that the session tells its owner.
struct Openings : LinkListener {
    // Counts failed openings as well, since the flag passed along is ignored.
    int openings = 0;
    int bytes = 0;
    void port_opening(bool) override { ++openings; }
    void byte_received() override { ++bytes; }
};

}  // namespace

TEST(Timers, CountDownToZeroAndStay) {
    Timers t;
    t.timer_telegramm = 10;
    t.timer_connect = 2;
    t.count_down_timers();
    EXPECT_EQ(t.timer_telegramm, 9);
    EXPECT_EQ(t.timer_connect, 1);
    // timer_connect reaches zero at the first of these nine steps and has to stay there for the
    // other eight.
    for (int i = 0; i < 9; ++i) t.count_down_timers();
    EXPECT_EQ(t.timer_telegramm, 0);
    EXPECT_EQ(t.timer_connect, 0);
    for (int i = 0; i < 5; ++i) t.count_down_timers();
    EXPECT_EQ(t.timer_telegramm, 0);
    EXPECT_EQ(t.timer_connect, 0);
}

TEST(Timers, ResetSetsAllToZero) {
    Timers t{2, 4};
    t.reset_timers();
    // The OR is zero only if both timers are.
    EXPECT_EQ(t.timer_telegramm | t.timer_connect, 0);
}

TEST(UartOpen, FailureReturnsFiveWithTimersCleared) {
    struct Case {
        const char* name;
        // 0 refuses the first open; -1 lets it through, so that the flow case fails at its own
        // step.
        int opens_left;
        bool flow_fails;
        bool missing_port;
    } cases[] = {{"reset refused", 0, false, false},
                 {"flow refused", -1, true, false},
                 {"no such port", -1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig(false);
        if (c.missing_port) {
            // Port 0 itself becomes the missing one, so the same uart_open(0) serves all three
            // cases.
            rig.sio.ports.clear();
            rig.sio.add_missing_port();
        } else {
            rig.dev->opens_left = c.opens_left;
            rig.dev->flow_fails = c.flow_fails;
        }
        Openings heard;
        rig.link.set_listener(&heard);
        // Started above zero, so that the zeros below prove the clearing.
        rig.timers = Timers{10, 2};
        EXPECT_EQ(rig.uart.uart_open(0), kUartOpenFailed) << c.name;
        EXPECT_EQ(rig.uart.port_nr, 0) << c.name;
        EXPECT_EQ(rig.timers.timer_telegramm, 0) << c.name;
        EXPECT_EQ(rig.timers.timer_connect, 0) << c.name;
        EXPECT_EQ(heard.openings, 1) << c.name;
        EXPECT_FALSE(rig.tele.receiver_state().rx_searching)
            << c.name << ": no flush after a failed opening";
    }
}

TEST(UartOpen, KeepsThePortNumberAndOpensItOnly) {
    LinkRig rig(false);
    auto second = rig.sio.add_port();
    EXPECT_EQ(rig.uart.uart_open(1), kUartOk);
    EXPECT_EQ(rig.uart.port_nr, 1);
    EXPECT_TRUE(second->is_open);
    EXPECT_FALSE(rig.dev->is_open);
    // The number is kept although the opening fails, so port_nr does not tell whether a port is
    // open.
    EXPECT_EQ(rig.uart.uart_open(7), kUartOpenFailed);
    EXPECT_EQ(rig.uart.port_nr, 7);
}

TEST(UartOpen, FlushesWhatWasQueuedAndStartsTheSearch) {
    LinkRig rig(false);
    rig.queue({0x11, 0xA5, 0x02, 0x00, 0x7B, 0x6D, 0x22});
    EXPECT_EQ(rig.uart.uart_open(0), kUartOk);
    EXPECT_TRUE(rig.dev->to_pc.empty());
    EXPECT_TRUE(rig.tele.receiver_state().rx_searching);
    // No call may come from the bytes queued before the opening. The fresh frame below gives its
    // ack, which shows that the receiver was working and the silence came from the flush.
    rig.tick();
    EXPECT_TRUE(rig.calls.empty());
    rig.queue(frame(2, {}));
    rig.tick();
    EXPECT_EQ(rig.take_calls(), std::vector<std::string>{"ack"});
}

TEST(Uart, RxQueueOfAClosedPortCountsAsZero) {
    LinkRig rig(false);
    rig.queue({1, 2, 3});
    // The serial layer reports a closed port as a negative count; uart_rxque() turns that into 0,
    // so callers can use it as a number of bytes.
    EXPECT_LT(rig.sio.SioRxQue(0), 0);
    EXPECT_EQ(rig.uart.uart_rxque(), 0);
    rig.uart.port_nr = 9;  // no such port
    EXPECT_EQ(rig.uart.uart_rxque(), 0);
}

TEST(Uart, GetcTakesTheByteAndTellsIt) {
    LinkRig rig;
    Openings heard;
    rig.link.set_listener(&heard);
    rig.queue({0xE4});
    EXPECT_EQ(rig.uart.uart_rxque(), 1);
    EXPECT_EQ(rig.uart.uart_getc(), 0xE4);
    EXPECT_EQ(heard.bytes, 1);
}

TEST(Uart, PutcReachesTheDeviceAndIsLostWhenClosed) {
    LinkRig rig;
    rig.uart.uart_putc(0x81);
    EXPECT_EQ(rig.dev->from_pc, Bytes{0x81});
    rig.uart.uart_close();
    EXPECT_FALSE(rig.dev->is_open);
    // Dropped without an error: the device still holds just the 0x81 from before the close.
    rig.uart.uart_putc(0x82);
    EXPECT_EQ(rig.dev->from_pc, Bytes{0x81});
}
