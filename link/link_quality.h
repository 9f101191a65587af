#pragma once
// How the line fared over the last minute, from the link's figures: good
// when nothing was dropped and no answer missed, bad when at least a third
// of the requests went unanswered or were dropped, disturbed in between.

#include "link/link_figures.h"
#include "link/timers.h"

#include <QString>

#include <cstdint>
#include <deque>

class LinkQuality {
  public:
    static constexpr int kWindowSeconds = 60;

    enum class State { Good, Disturbed, Bad };
    struct Minute {
        std::uint64_t requests = 0;
        std::uint64_t answers = 0;
        std::uint64_t dropped = 0;  // CRC wrong, cut off, too short
        std::uint64_t unanswered = 0;
        bool operator==(const Minute&) const = default;
    };

    // Once per main tick, with the figures since the connection. Figures
    // smaller than before (a new connection) start the minute afresh.
    void tick(const LinkCounts& counts);
    // Ticks that passed without a tick() call; the figures did not change.
    void skip(std::uint32_t ticks);
    void reset();

    Minute minute() const;
    State state() const;

  private:
    void advance();

    LinkCounts now_;
    // The figures at the end of each of the last 61 whole seconds, oldest
    // first: the newest less the oldest is the last minute.
    std::deque<LinkCounts> seconds_;
    int ticks_in_second_ = 0;
};

QString link_quality_text(LinkQuality::State state);
QString link_quality_tooltip(const LinkQuality::Minute& minute);
