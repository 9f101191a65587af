#pragma once
// How the line fared over the last minute, from the link's figures: good
// when nothing was dropped and no answer missed, bad when at least a third
// of the requests went unanswered or were dropped, disturbed in between.
// An outage (the line interrupted, the controller silent) is said as such
// while it lasts; after it, only the time since the recovery is judged.

#include "link/answer_watch.h"
#include "link/link_figures.h"
#include "link/timers.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

class LinkQuality {
  public:
    static constexpr int kWindowSeconds = 60;

    enum class State { Good, Disturbed, Bad, Interrupted, Silent };
    struct Minute {
        std::uint64_t requests = 0;
        std::uint64_t answers = 0;
        std::uint64_t dropped = 0;  // CRC wrong, cut off, too short
        std::uint64_t unanswered = 0;
        bool operator==(const Minute&) const = default;
    };
    struct Outage {
        bool silent = false;  // the controller silent, else the line interrupted
        QString start;        // "hh:mm:ss"
        std::uint64_t ticks = 0;
        bool operator==(const Outage&) const = default;
    };

    // Once per main tick, with the figures since the connection. Figures
    // smaller than before (a new connection) start the minute afresh.
    void tick(const LinkCounts& counts);
    // Ticks that passed without a tick() call; the figures did not change.
    void skip(std::uint32_t ticks);
    void reset();
    // An outage begins at the time of day given; one still on ends first.
    void outage_began(bool silent, const QString& start);
    // The line is back: the minute starts afresh from here.
    void outage_ended();

    Minute minute() const;
    State state() const;
    const std::optional<Outage>& outage() const { return outage_; }
    const std::optional<Outage>& last_outage() const { return last_outage_; }

  private:
    void advance();

    LinkCounts now_;
    LinkCounts base_;  // the figures when the line came back
    int settling_ticks_ = 0;
    std::optional<Outage> outage_;
    std::optional<Outage> last_outage_;
    // The figures at the end of each of the last 61 whole seconds, oldest
    // first: the newest less the oldest is the last minute.
    std::deque<LinkCounts> seconds_;
    int ticks_in_second_ = 0;
};
