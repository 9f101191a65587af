/*
 * Counts due ticks and missed answers until either reaches its limit. sent() and heard() only
 * change the counts; both events come out of tick(), so a frame heard during silence is told one
 * tick later.
 */
#include "link/silence_watch.h"

#include <algorithm>

SilenceWatch::SilenceWatch(std::function<QString()> time_of_day)
    : time_of_day_(std::move(time_of_day)) {}

void SilenceWatch::sent() {
    ++sent_since_heard_;
    if (!since_) since_ = time_of_day_();
}

void SilenceWatch::heard() {
    // Kept when already set, so a second frame before the next tick does not lose the Ended event.
    ended_ = ended_ || silent_;
    silent_ = false;
    due_ticks_ = 0;
    missed_in_a_row_ = 0;
    sent_since_heard_ = 0;
    since_.reset();
}

SilenceWatch::Event SilenceWatch::tick(bool answer_due, std::uint64_t missed) {
    // Figures counted from zero again (a new search) give a new baseline.
    const std::uint64_t before = missed_seen_ && *missed_seen_ <= missed ? *missed_seen_ : missed;
    missed_seen_ = missed;
    if (ended_) {
        ended_ = false;
        return Event::Ended;
    }
    // A request whose answer came garbled is missed, but it was heard.
    missed_in_a_row_ = std::min(missed_in_a_row_ + (missed - before), sent_since_heard_);
    if (answer_due) ++due_ticks_;
    if (silent_ || (due_ticks_ < kDueTicks && missed_in_a_row_ < kMissedInARow)) return Event::None;
    silent_ = true;
    if (!since_) since_ = time_of_day_();
    return Event::Began;
}

void SilenceWatch::reset() {
    silent_ = false;
    ended_ = false;
    due_ticks_ = 0;
    missed_in_a_row_ = 0;
    sent_since_heard_ = 0;
    missed_seen_.reset();
    since_.reset();
}
