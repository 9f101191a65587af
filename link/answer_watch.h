#pragma once
// Counts the requests of one kind and what became of them. An answer must
// arrive within kAnswerTicks ticks and before the next request of the same
// kind goes out; otherwise the request counts as missed. An answer that
// comes while none waits answers the oldest missed one: it moves to late.
// So requests = in time + late + missed + the one waiting.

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
    // An answer arrived. Returns whether it answers a request: the one
    // waiting, or else one counted as missed, which is late now. An answer
    // nobody asked for returns false.
    bool answered() {
        ++answers_;
        if (waiting_) {
            waiting_ = false;
            ++in_time_;
            return true;
        }
        if (missed_ == 0) return false;
        --missed_;
        ++late_;
        return true;
    }
    // One main tick.
    void tick() {
        if (!waiting_) return;
        if (--ticks_left_ <= 0) {
            waiting_ = false;
            ++missed_;
        }
    }
    // The run ends: the request still waiting is missed.
    void give_up() {
        if (waiting_) ++missed_;
        waiting_ = false;
    }
    void reset() { *this = AnswerWatch{}; }

    bool waiting() const { return waiting_; }
    std::uint64_t requests() const { return requests_; }
    std::uint64_t answers() const { return answers_; }
    std::uint64_t in_time() const { return in_time_; }
    std::uint64_t late() const { return late_; }
    // Missed and not answered since.
    std::uint64_t missed() const { return missed_; }
    // Every miss ever counted, those answered late since included.
    std::uint64_t misses_counted() const { return missed_ + late_; }

  private:
    bool waiting_ = false;
    int ticks_left_ = 0;
    std::uint64_t requests_ = 0;
    std::uint64_t answers_ = 0;
    std::uint64_t in_time_ = 0;
    std::uint64_t late_ = 0;
    std::uint64_t missed_ = 0;
};
