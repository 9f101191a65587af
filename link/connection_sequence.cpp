#include "link/connection_sequence.h"

#include "link/telegramme.h"
#include "link/uart.h"
#include "link/wsc32.h"

ConnectionSequence::ConnectionSequence(Wsc32& sio, Uart& uart, Timers& timers, TeleSender& sender)
    : sio_(sio), uart_(uart), timers_(timers), sender_(sender) {}

void ConnectionSequence::restart() {
    only_port_.reset();
    // The first step also waits for this time, so the port is not touched at once.
    timers_.timer_connect = kProbeTicks;
    done_ = false;
    attempts_ = 0;
    uart_.port_nr = 0;
    ports_exhausted_ = false;
    // A name kept from an earlier connection would make the first check report Connected without a
    // new answer.
    device_kennung_.clear();
}

void ConnectionSequence::restart_on(std::int32_t port) {
    restart();
    // Set after restart, which clears the chosen port and puts the port number back to 0.
    only_port_ = port;
    uart_.port_nr = port;
}

ConnectionStep ConnectionSequence::step() {
    ConnectionStep out;
    if (done_ || timers_.timer_connect != 0) return out;
    if (only_port_) return step_on_chosen_port();
    if (attempts_ != 0) {
        if (is_zk3(device_kennung_)) {
            done_ = true;
            ++attempts_;
            out.kind = ConnectionStep::Kind::Connected;
            out.port = uart_.port_nr;
            return out;
        }
        if (const int wait = connect_wait(probe_ticks_)) {
            timers_.timer_connect = static_cast<std::uint16_t>(wait);
            return out;
        }
        fail(out, uart_.port_nr);
        ++uart_.port_nr;
    }
    for (int opened = 0;
         (opened = sio_.SioReset(uart_.port_nr, WSC_RxQueueSize, WSC_TxQueueSize)) < 0;) {
        if (opened == WSC_IE_BUSY) out.ports_in_use.push_back(uart_.port_nr);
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
    sio_.SioDone(uart_.port_nr);
    if (uart_.uart_open(uart_.port_nr) == kUartOpenFailed) {
        // Nothing more may happen on the line while the box is open.
        done_ = true;
        out.kind = ConnectionStep::Kind::OpenFailed;
        return out;
    }
    timers_.timer_connect = static_cast<std::uint16_t>(probe_ticks_);
    connect_ticks_left_ = kConnectTicks;
    connecting_ = false;
    sender_.tele_get_programmversion();
    out.kind = ConnectionStep::Kind::Probing;
    return out;
}

int ConnectionSequence::connect_wait(int answer_ticks) {
    if (uart_.uart_opening()) {
        connecting_ = true;
        return --connect_ticks_left_ > 0 ? 1 : 0;
    }
    if (!connecting_) return 0;
    connecting_ = false;
    return answer_ticks;
}

void ConnectionSequence::fail(ConnectionStep& out, std::int32_t port) {
    out.failed_port = port;
    out.fault = sio_.line_fault(port);
    if (out.fault.kind == LineFault::Kind::InUse) out.ports_in_use.push_back(port);
    sio_.SioDone(port);
}

std::optional<ConnectionStep> ConnectionSequence::step_if_answered() {
    if (done_ || attempts_ == 0 || !is_zk3(device_kennung_)) return std::nullopt;
    timers_.timer_connect = 0;
    return step();
}

// Probed as the search probes, but given up to a second for the answer.
ConnectionStep ConnectionSequence::step_on_chosen_port() {
    ConnectionStep out;
    out.port = *only_port_;
    if (attempts_ != 0) {
        ++attempts_;
        if (is_zk3(device_kennung_)) {
            done_ = true;
            out.kind = ConnectionStep::Kind::Connected;
            return out;
        }
        // The answer's time runs once the line is up; a refusal ends it at once.
        if (!uart_.uart_lost() &&
            (uart_.uart_opening() ? connect_wait(0) > 0 : --ticks_left_ > 0)) {
            timers_.timer_connect = 1;
            return out;
        }
        fail(out, *only_port_);
        done_ = true;
        out.kind = ConnectionStep::Kind::NoPort;
        return out;
    }
    ++attempts_;
    if (const int opened = sio_.SioReset(*only_port_, WSC_RxQueueSize, WSC_TxQueueSize);
        opened < 0) {
        if (opened == WSC_IE_BUSY) out.ports_in_use.push_back(*only_port_);
        done_ = true;
        out.failed_port = *only_port_;
        out.fault = sio_.line_fault(*only_port_);
        out.kind = ConnectionStep::Kind::NoPort;
        return out;
    }
    // The probe's opening is kept: opening again would write and sync the
    // port's lock file a second time.
    if (uart_.uart_set_up(*only_port_) == kUartOpenFailed) {
        done_ = true;
        out.kind = ConnectionStep::Kind::OpenFailed;
        return out;
    }
    ticks_left_ = chosen_ticks_;
    connect_ticks_left_ = kConnectTicks;
    connecting_ = false;
    timers_.timer_connect = 1;
    sender_.tele_get_programmversion();
    out.kind = ConnectionStep::Kind::Probing;
    return out;
}
