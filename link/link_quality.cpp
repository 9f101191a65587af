/*
 * Stores a snapshot of the running counts once a second and gets the last minute by subtracting
 * the oldest snapshot from the current counts. New figures come in through tick, while skip only
 * lets time pass; both use advance, which closes a second after kTicksPerSecond calls. The state
 * is graded from those differences.
 */
#include "link/link_quality.h"

#include <algorithm>

namespace {

std::uint64_t dropped(const LinkCounts& c) {
    return c.crc_wrong + c.cut_off + c.too_short;
}

}  // namespace

void LinkQuality::tick(const LinkCounts& counts) {
    // Within a connection the counts only grow. After a restart the old snapshots would be larger
    // than the new counts, and the unsigned subtractions in minute would wrap around to huge
    // numbers.
    if (counts.requests < now_.requests || counts.answers < now_.answers ||
        dropped(counts) < dropped(now_) || counts.unanswered < now_.unanswered)
        reset();
    now_ = counts;
    advance();
}

void LinkQuality::skip(std::uint32_t ticks) {
    // Beyond a minute and a second, the window holds nothing but now.
    constexpr auto enough = static_cast<std::uint32_t>((kWindowSeconds + 1) * kTicksPerSecond);
    for (std::uint32_t i = 0; i < std::min(ticks, enough); ++i) advance();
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
    const LinkCounts base = seconds_.size() <= kWindowSeconds ? LinkCounts{} : seconds_.front();
    return {.requests = now_.requests - base.requests,
            .answers = now_.answers - base.answers,
            .dropped = dropped(now_) - dropped(base),
            .unanswered = now_.unanswered - base.unanswered};
}

LinkQuality::State LinkQuality::state() const {
    const Minute m = minute();
    if (m.dropped == 0 && m.unanswered == 0) return State::Good;
    // A dropped answer is missed a second later: the two are not added up.
    const std::uint64_t lost = std::max(m.dropped, m.unanswered);
    // Multiplying avoids the rounding of a division: of 10 requests, 3 lost give 9 and the line is
    // disturbed, 4 lost give 12 and it is bad.
    if (m.requests > 0 && 3 * lost >= m.requests) return State::Bad;
    return State::Disturbed;
}

QString link_quality_text(LinkQuality::State state) {
    switch (state) {
        case LinkQuality::State::Good:
            return QStringLiteral("Leitung gut");
        case LinkQuality::State::Disturbed:
            return QStringLiteral("Leitung gestört");
        case LinkQuality::State::Bad:
            break;
    }
    return QStringLiteral("Leitung schlecht");
}

QString link_quality_tooltip(const LinkQuality::Minute& m) {
    return QStringLiteral(
               "Letzte Minute: Anfragen %1, Antworten %2, verworfen %3, ohne Antwort %4.\n"
               "Gut: nichts verworfen, keine Antwort ausgeblieben. Schlecht: mindestens "
               "ein Drittel der Anfragen ohne Antwort oder verworfen.")
        .arg(m.requests)
        .arg(m.answers)
        .arg(m.dropped)
        .arg(m.unanswered);
}
