#include "link/frame_trace.h"

#include "link/konvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

FrameTrace::FrameTrace(const QString& path, Clock clock) : clock_(std::move(clock)) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd_ < 0) {
        const int err = errno;
        // A missing folder is named as such, as for every file the program writes.
        raise_io_error(err == ENOENT && !QFileInfo(path).absoluteDir().exists() ? ENOTDIR : err);
    }
}

FrameTrace::~FrameTrace() {
    ::close(fd_);
}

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
        // Sent and correctly received frames carry no mark.
        default:
            return {};
    }
}

}  // namespace

QString FrameTrace::line(const QDateTime& when, FrameEvent event,
                         std::span<const std::uint8_t> frame) {
    // Qt writes the offset into ISO text for a time with a fixed offset but leaves it out for
    // plain local time.
    const QDateTime fixed = when.toOffsetFromUtc(when.offsetFromUtc());
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qsizetype>(frame.size()));
    return fixed.toString(Qt::ISODateWithMs) +
           (event == FrameEvent::Sent ? QStringLiteral(" TX ") : QStringLiteral(" RX ")) +
           QString::fromLatin1(bytes.toHex(' ').toUpper()) + dropped_mark(event);
}

void FrameTrace::record(FrameEvent event, std::span<const std::uint8_t> frame) {
    if (event == FrameEvent::Skipped) return;  // noise between frames, not a frame
    const QByteArray text = (line(clock_(), event, frame) + QStringLiteral("\r\n")).toUtf8();
    int err = 0;
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n =
            ::write(fd_, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (err == 0) {
        failing_ = false;
        return;
    }
    if (!failing_ && report_) report_(err);
    failing_ = true;
}
