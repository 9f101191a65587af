#include "files/frame_trace.h"

#include "files/file_errors.h"
#include "files/file_io.h"
#include "link/konvert.h"

FrameTrace::FrameTrace(const QString& path, Clock clock)
    : path_(path), file_(std::make_unique<file_io::OutFile>(path)), clock_(std::move(clock)) {
    if (!file_->is_open()) raise_file_error(file_->open_error(), path);
}

FrameTrace::~FrameTrace() = default;

namespace {

// Why a received frame was dropped, after its bytes.
QString dropped_mark(FrameEvent event) {
    switch (event) {
        case FrameEvent::CrcWrong:
            return QStringLiteral(" CRC-Fehler");
        case FrameEvent::TooShort:
            return QStringLiteral(" zu kurz");
        case FrameEvent::CutOff:
            return QStringLiteral(" abgebrochen");
        default:
            return {};
    }
}

}  // namespace

QString iso_time_text(const QDateTime& when) {
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString FrameTrace::line(const QDateTime& when, FrameEvent event,
                         std::span<const std::uint8_t> frame) {
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qsizetype>(frame.size()));
    return iso_time_text(when) +
           (event == FrameEvent::Sent ? QStringLiteral(" TX ") : QStringLiteral(" RX ")) +
           QString::fromLatin1(bytes.toHex(' ').toUpper()) + dropped_mark(event);
}

void FrameTrace::record(FrameEvent event, std::span<const std::uint8_t> frame) {
    if (event == FrameEvent::Skipped) return;  // noise between frames, not a frame
    const QByteArray text = (line(clock_(), event, frame) + QStringLiteral("\r\n")).toUtf8();
    // A line that cannot be written whole is not written at all.
    const int err = file_->append_whole(text);
    if (err == 0) {
        if (failing_ && resumed_) resumed_(lost_in_a_row_);
        failing_ = false;
        lost_in_a_row_ = 0;
        return;
    }
    ++lost_;
    ++lost_in_a_row_;
    if (!failing_ && report_) report_(err);
    failing_ = true;
}
