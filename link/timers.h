#pragma once
// The main tick and the link's two software timers, counted in its ticks.

#include <cstdint>
#include <initializer_list>

// Every duration the link, the tests and the window count is in ticks.
inline constexpr int kTickMs = 50;
inline constexpr int kTicksPerSecond = 1000 / kTickMs;
constexpr int ticks_of_ms(int ms) {
    return ms / kTickMs;
}

struct Timers {
    std::uint16_t timer_telegramm = 0;  // frame timeout of the receiver
    std::uint16_t timer_connect = 0;    // pacing of the connection sequence

    void count_down_timers() {
        for (std::uint16_t* t : {&timer_telegramm, &timer_connect})
            if (*t != 0) --*t;
    }
    void reset_timers() { *this = Timers{}; }
    bool any_running() const { return timer_telegramm != 0 || timer_connect != 0; }
};
