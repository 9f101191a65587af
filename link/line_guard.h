#pragma once
// Watches the port of an established connection. When its device goes away
// the port is released, and from then on it is opened again once a second
// and asked for the controller's version until the controller answers.

#include "link/timers.h"
#include "link/uart.h"

#include <QString>

#include <functional>

class LineGuard {
  public:
    enum class Event { None, Lost, Back };
    static constexpr int kRetryTicks = kTicksPerSecond;

    // ask_version sends the version request.
    LineGuard(Uart& uart, std::function<void()> ask_version);

    // The connection sequence found the controller on the port in use.
    void watch();
    // A new search begins: nothing to watch.
    void stop();
    // A version answer: a ZK3's ends an interruption.
    void version_received(const QString& version);
    // Once per main tick, after the receiver.
    Event tick();

    bool watching() const { return state_ != State::Off; }
    bool interrupted() const { return state_ == State::Out; }

  private:
    enum class State { Off, Watching, Out };
    void try_again();

    Uart& uart_;
    std::function<void()> ask_version_;
    State state_ = State::Off;
    int ticks_to_retry_ = 0;
    int connecting_ticks_ = 0;  // a network line's reopening so far
    bool answered_ = false;
};
