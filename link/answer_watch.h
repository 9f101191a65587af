#pragma once
// Counts the requests of one kind that were left without an answer. An
// answer must arrive within kAnswerTicks ticks and before the next request
// of the same kind goes out; otherwise the request counts as missed.

#include "link/timers.h"

#include <cstdint>

class AnswerWatch {
  public:
    static constexpr int kAnswerTicks = kTicksPerSecond;

    // A request went out; one still waiting for its answer is missed now.
    void sent() {
        if (waiting_) ++missed_;
        waiting_ = true;
        ticks_left_ = kAnswerTicks;
        ++requests_;
    }
    // An answer arrived. Returns whether a request was waiting for it; a late
    // answer to a request already counted as missed does not undo the miss.
    bool answered() {
        ++answers_;
        const bool awaited = waiting_;
        waiting_ = false;
        return awaited;
    }
    // One main tick.
    void tick() {
        if (!waiting_) return;
        if (--ticks_left_ <= 0) {
            waiting_ = false;
            ++missed_;
        }
    }
    void reset() { *this = AnswerWatch{}; }

    bool waiting() const { return waiting_; }
    std::uint64_t requests() const { return requests_; }
    std::uint64_t answers() const { return answers_; }
    std::uint64_t missed() const { return missed_; }

  private:
    bool waiting_ = false;
    int ticks_left_ = 0;
    std::uint64_t requests_ = 0;
    std::uint64_t answers_ = 0;
    std::uint64_t missed_ = 0;
};
