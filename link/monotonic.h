#pragma once
// Time that only goes forward, for run times and durations: a program
// stopped (SIGSTOP, a suspended laptop) or a tick held up by work still
// counts, and a change of the wall clock does not.

#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary start; tests pass a clock of their own.
using MonotonicClock = std::function<std::int64_t()>;
std::int64_t steady_ms();
