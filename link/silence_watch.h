#pragma once
// Whether the controller has gone silent on a line that is still open (its
// power gone, the adapter still plugged in): no frame heard for 3 s while an
// answer was due, or 3 answers in a row missed. The first frame heard ends it.

#include "link/timers.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class SilenceWatch {
  public:
    static constexpr int kDueTicks = 3 * kTicksPerSecond;
    static constexpr std::uint64_t kMissedInARow = 3;
    enum class Event { None, Began, Ended };

    // time_of_day gives "hh:mm:ss" for the first request left unanswered.
    explicit SilenceWatch(std::function<QString()> time_of_day);

    // A request went out.
    void sent();
    // A frame came from the controller, whole or not: it is not silent.
    void heard();
    // Once per tick while the line is up: whether an answer is due and the
    // answers missed so far.
    Event tick(bool answer_due, std::uint64_t missed);
    // Nothing to watch (a new search, the line lost): no event follows.
    void reset();

    bool silent() const { return silent_; }
    // The time of the first request left unanswered since a frame was heard.
    QString since() const { return since_.value_or(QString()); }

  private:
    std::function<QString()> time_of_day_;
    bool silent_ = false;
    bool ended_ = false;  // heard while silent: told at the next tick
    int due_ticks_ = 0;
    std::uint64_t missed_in_a_row_ = 0;
    std::uint64_t sent_since_heard_ = 0;
    std::optional<std::uint64_t> missed_seen_;
    std::optional<QString> since_;
};
