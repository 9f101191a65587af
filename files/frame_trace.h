#pragma once
// The trace file of a bench run: every frame sent and received, appended as
// it happens, one line each: ISO 8601 time with milliseconds and the offset
// from UTC, TX (sent) or RX (received), the bytes in hex.
//   2026-12-16T02:40:48.123+01:00 TX A5 81 00 35 A6
// A received frame that was dropped ends in why: " CRC-Fehler", " zu kurz"
// (shorter than its type) or " abgebrochen" (only its header came in time).

#include "files/file_errors.h"
#include "link/frame_observer.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// ISO 8601 with milliseconds and the offset from UTC, as the trace writes it.
QString iso_time_text(const QDateTime& when);

namespace file_io {
class OutFile;
}

class FrameTrace {
  public:
    using Clock = std::function<QDateTime()>;
    // Opens FILE for appending, creating it; raises EInOutError when it cannot.
    explicit FrameTrace(const QString& path, Clock clock = &QDateTime::currentDateTime);
    ~FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

    void record(FrameEvent event, std::span<const std::uint8_t> frame);
    // Told the error number when a line cannot be written, once until a line
    // is written again.
    void on_error(std::function<void(int error_number)> report) { report_ = std::move(report); }
    // Told how many lines were lost when a line is written again after a
    // failure; those lines are missing whole, never half.
    void on_resumed(std::function<void(std::uint64_t lost)> report) {
        resumed_ = std::move(report);
    }
    std::uint64_t lines_lost() const { return lost_; }
    const QString& path() const { return path_; }

    static QString line(const QDateTime& when, FrameEvent event,
                        std::span<const std::uint8_t> frame);

  private:
    QString path_;
    std::unique_ptr<file_io::OutFile> file_;
    Clock clock_;
    std::function<void(int)> report_;
    std::function<void(std::uint64_t)> resumed_;
    bool failing_ = false;
    std::uint64_t lost_ = 0;           // since the trace was opened
    std::uint64_t lost_in_a_row_ = 0;  // of the current failure
};
