#pragma once
// The figures of the line: what went out, what came back, what the receiver
// threw away and why, and which requests were left without an answer.

#include "link/answer_watch.h"
#include "link/frame_observer.h"

#include <array>
#include <cstdint>

struct LinkCounts {
    std::uint64_t requests = 0;
    std::uint64_t answers = 0;
    std::uint64_t crc_wrong = 0;
    std::uint64_t cut_off = 0;
    std::uint64_t too_short = 0;
    std::uint64_t unanswered = 0;
    std::uint64_t discarded_bytes = 0;
    std::uint64_t late = 0;  // answers that came after their request was counted as missed

    bool operator==(const LinkCounts&) const = default;
};

class LinkFigures {
  public:
    // Counts what the link reports, frame by frame.
    void see(FrameEvent event, std::span<const std::uint8_t> bytes);
    // A request frame of this type went out.
    void request_sent(std::uint8_t type);
    // A frame of this type passed every check.
    void frame_accepted(std::uint8_t type);
    // A frame the receiver dropped, by the reason it gives.
    void frame_rejected(FrameEvent why);
    // Bytes skipped while looking for a start byte.
    void bytes_discarded(std::uint64_t n) { counts_.discarded_bytes += n; }
    // Once per main tick.
    void tick();
    // A request waits for its answer: the ticks count.
    bool waiting() const;
    // Everything from zero, for a new connection.
    void reset();

    LinkCounts counts() const;

    // The kinds of request whose answers are watched.
    enum class RequestKind { Version, ErrorMemory, SendKonfig, ReadKonfig, SensorStatus, Count };
    const AnswerWatch& watch(RequestKind kind) const {
        return watches_[static_cast<std::size_t>(kind)];
    }

  private:
    AnswerWatch& watch(RequestKind kind) { return watches_[static_cast<std::size_t>(kind)]; }
    std::array<AnswerWatch, static_cast<std::size_t>(RequestKind::Count)> watches_{};
    LinkCounts counts_;
};
