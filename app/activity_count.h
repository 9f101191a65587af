#pragma once
// The receive-activity lamp's count: lit for half a second after the last
// byte read, off when a port is opened.

#include "link/timers.h"

class ActivityCount {
  public:
    static constexpr int kLitTicks = ticks_of_ms(500);

    void byte_received() { ticks_ = kLitTicks; }
    void port_opening() { ticks_ = 0; }
    // At the start of every main tick, before the receiver.
    void tick() {
        if (ticks_ != 0) --ticks_;
    }
    bool lit() const { return ticks_ != 0; }

  private:
    int ticks_ = 0;
};
