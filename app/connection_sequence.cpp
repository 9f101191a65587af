/*
 * Searches the ports from number 0 upwards for one where a device names itself "ZK3". The owner
 * calls step() repeatedly; it acts only when timer_connect has run down to 0, and each probe sets
 * that timer again to leave time for the answer. The returned ConnectionStep tells what to
 * display, and done_ ends the search until restart().
 */
#include "app/connection_sequence.h"

#include "link/telegramme.h"
#include "link/uart.h"
#include "link/wsc32.h"

ConnectionSequence::ConnectionSequence(Wsc32& sio, Uart& uart, Timers& timers, TeleSender& sender)
    : sio_(sio), uart_(uart), timers_(timers), sender_(sender) {}

void ConnectionSequence::restart() {
    timers_.timer_connect = 2;
    done_ = false;
    attempts_ = 0;
    uart_.port_nr = 0;
    ports_exhausted_ = false;
    device_kennung_.clear();
}

ConnectionStep ConnectionSequence::step() {
    ConnectionStep out;
    if (done_ || timers_.timer_connect != 0) return out;
    // From the second round on, the previous probe is judged first. Without the right answer its
    // port is released and reported in failed_port, and the same call goes on to the next port.
    if (attempts_ != 0) {
        if (device_kennung_ == QStringLiteral("ZK3")) {
            done_ = true;
            ++attempts_;
            out.kind = ConnectionStep::Kind::Connected;
            out.port = uart_.port_nr;
            return out;
        }
        out.failed_port = uart_.port_nr;
        sio_.SioDone(uart_.port_nr);
        ++uart_.port_nr;
    }
    // Skips ports that cannot be reset. If 253 to 255 all fail, port_nr reaches 256 and the search
    // ends with NoPort.
    while (sio_.SioReset(uart_.port_nr, WSC_RxQueueSize, WSC_TxQueueSize) < 0) {
        ++uart_.port_nr;
        if (uart_.port_nr > 255) {
            ports_exhausted_ = true;
            break;
        }
    }
    ++attempts_;
    out.port = uart_.port_nr;
    if (ports_exhausted_) {
        done_ = true;
        out.kind = ConnectionStep::Kind::NoPort;
        return out;
    }
    // The reset above only showed that the port can be used; it is released again before
    // uart_open() takes it.
    sio_.SioDone(uart_.port_nr);
    if (uart_.uart_open(uart_.port_nr) == UART_OPEN_FAILED) {
        // Nothing more may happen on the line while the box is open.
        done_ = true;
        out.kind = ConnectionStep::Kind::OpenFailed;
        return out;
    }
    timers_.timer_connect = 2;
    sender_.tele_get_programmversion();
    out.kind = ConnectionStep::Kind::Probing;
    return out;
}
