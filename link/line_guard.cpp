#include "link/line_guard.h"

#include "link/connection_sequence.h"

LineGuard::LineGuard(Uart& uart, std::function<void()> ask_version)
    : uart_(uart), ask_version_(std::move(ask_version)) {}

void LineGuard::watch() {
    state_ = State::Watching;
}

void LineGuard::stop() {
    state_ = State::Off;
}

void LineGuard::version_received(const QString& version) {
    if (state_ == State::Out && is_zk3(version)) answered_ = true;
}

LineGuard::Event LineGuard::tick() {
    switch (state_) {
        case State::Off:
            return Event::None;
        case State::Watching:
            if (!uart_.uart_lost()) return Event::None;
            uart_.uart_close();
            state_ = State::Out;
            answered_ = false;
            ticks_to_retry_ = kRetryTicks;
            return Event::Lost;
        case State::Out:
            if (answered_) {
                state_ = State::Watching;
                return Event::Back;
            }
            // The counter starts at kRetryTicks when the loss is noticed, so the first reopening
            // comes a full second later, not in the same tick.
            if (--ticks_to_retry_ <= 0) try_again();
            return Event::None;
    }
    return Event::None;
}

void LineGuard::try_again() {
    ticks_to_retry_ = kRetryTicks;
    // A network line still connecting gets the time a connection may take.
    if (uart_.uart_opening() &&
        (connecting_ticks_ += kRetryTicks) < ConnectionSequence::kConnectTicks)
        return;
    connecting_ticks_ = 0;
    uart_.uart_close();
    if (uart_.uart_open(uart_.port_nr) == kUartOk) ask_version_();
}
