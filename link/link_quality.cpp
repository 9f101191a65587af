#include "link/link_quality.h"

#include <algorithm>

namespace {

std::uint64_t dropped(const LinkCounts& c) {
    return c.crc_wrong + c.cut_off + c.too_short;
}

}  // namespace

void LinkQuality::tick(const LinkCounts& counts) {
    if (counts.requests < now_.requests || counts.answers < now_.answers ||
        dropped(counts) < dropped(now_) || counts.unanswered < now_.unanswered)
        reset();
    // Requests sent before the recovery are missed within a second after it.
    if (settling_ticks_ > 0) {
        --settling_ticks_;
        base_.unanswered += counts.unanswered - now_.unanswered;
    }
    now_ = counts;
    advance();
    if (outage_) ++outage_->ticks;
}

void LinkQuality::outage_began(bool silent, const QString& start) {
    if (outage_) outage_ended();
    outage_ = Outage{.silent = silent, .start = start};
}

void LinkQuality::outage_ended() {
    if (!outage_) return;
    last_outage_ = outage_;
    outage_.reset();
    seconds_.clear();
    ticks_in_second_ = 0;
    base_ = now_;
    settling_ticks_ = AnswerWatch::kAnswerTicks;
}

void LinkQuality::skip(std::uint32_t ticks) {
    // Beyond a minute and a second, the window holds nothing but now.
    constexpr auto enough = static_cast<std::uint32_t>((kWindowSeconds + 1) * kTicksPerSecond);
    for (std::uint32_t i = 0; i < std::min(ticks, enough); ++i) advance();
    if (outage_) outage_->ticks += ticks;
}

void LinkQuality::advance() {
    if (++ticks_in_second_ < kTicksPerSecond) return;
    ticks_in_second_ = 0;
    seconds_.push_back(now_);
    // Sixty-one snapshots have sixty seconds between the first and the last.
    if (seconds_.size() > kWindowSeconds + 1) seconds_.pop_front();
}

void LinkQuality::reset() {
    *this = LinkQuality{};
}

LinkQuality::Minute LinkQuality::minute() const {
    // Until a whole minute has passed, the figures since the connection.
    const LinkCounts base = seconds_.size() <= kWindowSeconds ? base_ : seconds_.front();
    return {.requests = now_.requests - base.requests,
            .answers = now_.answers - base.answers,
            .dropped = dropped(now_) - dropped(base),
            .unanswered = now_.unanswered - base.unanswered};
}

LinkQuality::State LinkQuality::state() const {
    if (outage_) return outage_->silent ? State::Silent : State::Interrupted;
    const Minute m = minute();
    if (m.dropped == 0 && m.unanswered == 0) return State::Good;
    // A dropped answer is missed a second later: the two are not added up.
    const std::uint64_t lost = std::max(m.dropped, m.unanswered);
    if (m.requests > 0 && 3 * lost >= m.requests) return State::Bad;
    return State::Disturbed;
}
