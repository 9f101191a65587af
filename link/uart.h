#pragma once
// The one serial port through which the program talks to the controller.

#include "link/timers.h"
#include "link/wsc32.h"

#include <cstdint>
#include <functional>

constexpr std::uint16_t kUartOk = 0;
constexpr std::uint16_t kUartOpenFailed = 5;

class Uart {
  public:
    Uart(Wsc32& sio, Timers& timers) : sio(sio), timers(timers) {}

    // The receive-activity lamp stays on half a second after a byte.
    static constexpr int kRs232LampTicks = ticks_of_ms(500);

    Wsc32& sio;
    Timers& timers;
    std::int32_t port_nr = 0;
    // The receiver's flush, run at the end of every opening.
    std::function<void()> rx_flush;

    std::uint16_t uart_open(std::int32_t port);
    // The rest of uart_open, on a port that SioReset has just opened.
    std::uint16_t uart_set_up(std::int32_t port);
    void uart_close() { sio.SioDone(port_nr); }
    std::uint8_t uart_getc() {
        timers.timer_rs232 = kRs232LampTicks;
        return static_cast<std::uint8_t>(sio.SioGetc(port_nr) & 0xFF);
    }
    void uart_putc(std::uint8_t byte) { sio.SioPutc(port_nr, byte); }
    int uart_rxque() {
        const int n = sio.SioRxQue(port_nr);
        return n < 0 ? 0 : n;
    }
    // The port in use failed (its device went away); so it stays until released.
    bool uart_lost() { return sio.SioRxQue(port_nr) == WSC_IE_HARDWARE; }
};
