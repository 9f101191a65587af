#pragma once
// The one serial port through which the program talks to the controller.

#include "link/wsc32.h"

#include <cstdint>
#include <functional>

constexpr std::uint16_t kUartOk = 0;
constexpr std::uint16_t kUartOpenFailed = 5;

class Uart {
  public:
    explicit Uart(Wsc32& serial) : sio(serial) {}

    Wsc32& sio;
    std::int32_t port_nr = 0;
    // Run at the start of every opening, whether it succeeds or not.
    std::function<void()> opening;
    // The receiver's flush, run at the end of every opening.
    std::function<void()> rx_flush;
    // Run for every byte read.
    std::function<void()> byte_read;

    std::uint16_t uart_open(std::int32_t port);
    // The rest of uart_open, on a port that SioReset has just opened.
    std::uint16_t uart_set_up(std::int32_t port);
    void uart_close() { sio.SioDone(port_nr); }
    std::uint8_t uart_getc() {
        if (byte_read) byte_read();
        return static_cast<std::uint8_t>(sio.SioGetc(port_nr) & 0xFF);
    }
    void uart_putc(std::uint8_t byte) { sio.SioPutc(port_nr, byte); }
    int uart_rxque() {
        const int n = sio.SioRxQue(port_nr);
        return n < 0 ? 0 : n;
    }
    // The port in use failed (its device went away); so it stays until released.
    bool uart_lost() { return sio.SioRxQue(port_nr) == WSC_IE_HARDWARE; }
    // The port in use is a network line still connecting.
    bool uart_opening() const { return sio.line_opening(port_nr); }

  private:
    std::uint16_t set_up(std::int32_t port);
};
