/*
 * Turns the frame events of a link into running totals. see() sorts each event: a sent frame is a
 * request, a received one may be an answer, and a dropped one counts under its reason. Two type
 * tables pair requests with replies through RequestKind, which also picks the AnswerWatch told of
 * both. tick() drives the watches, and counts() joins their results to the totals.
 */
#include "link/link_figures.h"

#include "link/frame.h"

#include <algorithm>
#include <optional>

namespace {

using Kind = LinkFigures::RequestKind;

// The kind of a request by its type, and the kind a reply answers.
std::optional<Kind> request_kind(std::uint8_t type) {
    switch (static_cast<TeleType>(type)) {
        case TeleType::GetProgrammversion:
            return Kind::Version;
        case TeleType::GetFehlerspeicher:
            return Kind::ErrorMemory;
        case TeleType::SetKonfig:
            return Kind::SendKonfig;
        case TeleType::GetKonfig:
            return Kind::ReadKonfig;
        case TeleType::GetSensorstatus:
            return Kind::SensorStatus;
        default:
            return std::nullopt;
    }
}

std::optional<Kind> answered_kind(std::uint8_t type) {
    switch (static_cast<TeleType>(type)) {
        case TeleType::Programmversion:
            return Kind::Version;
        case TeleType::Fehlermeldung:
            return Kind::ErrorMemory;
        case TeleType::Nak:  // NAK, ACK and BUSY answer the configuration sent
        case TeleType::Ack:
        case TeleType::Busy:
            return Kind::SendKonfig;
        case TeleType::SendKonfig:
            return Kind::ReadKonfig;
        case TeleType::SendSensorstatus:
            return Kind::SensorStatus;
        default:
            return std::nullopt;
    }
}

}  // namespace

void LinkFigures::request_sent(std::uint8_t type) {
    // Every type counts here, but one outside the table reaches no watch and so never turns up as
    // unanswered.
    ++counts_.requests;
    if (const auto kind = request_kind(type)) watch(*kind).sent();
}

void LinkFigures::frame_accepted(std::uint8_t type) {
    const auto kind = answered_kind(type);
    if (!kind) return;
    // Counts a reply whether or not its watch was waiting, so answers can exceed requests.
    ++counts_.answers;
    watch(*kind).answered();
}

void LinkFigures::see(FrameEvent event, std::span<const std::uint8_t> bytes) {
    // The type is the second byte; a shorter span, even an empty one, gives 0 instead of a read
    // past its end.
    const std::uint8_t type = bytes.size() > 1 ? bytes[1] : 0;
    switch (event) {
        case FrameEvent::Sent:
            request_sent(type);
            break;
        case FrameEvent::Received:
            frame_accepted(type);
            break;
        case FrameEvent::Skipped:
            bytes_discarded(bytes.size());
            break;
        default:
            frame_rejected(event);
    }
}

void LinkFigures::frame_rejected(FrameEvent why) {
    if (why == FrameEvent::CrcWrong) ++counts_.crc_wrong;
    if (why == FrameEvent::CutOff) ++counts_.cut_off;
    if (why == FrameEvent::TooShort) ++counts_.too_short;
}

void LinkFigures::tick() {
    for (AnswerWatch& w : watches_) w.tick();
}

bool LinkFigures::waiting() const {
    return std::any_of(watches_.begin(), watches_.end(),
                       [](const AnswerWatch& w) { return w.waiting(); });
}

void LinkFigures::reset() {
    *this = LinkFigures{};
}

LinkCounts LinkFigures::counts() const {
    // Summed in a copy: adding to counts_ itself would count the same misses again on each call.
    // Watches with 2 and 1 misses give 3 every time.
    LinkCounts c = counts_;
    for (const AnswerWatch& w : watches_) {
        c.unanswered += w.missed();
        c.late += w.late();
    }
    return c;
}
