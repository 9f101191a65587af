/*
 * Checks the text log of frames: how one event becomes a line, how lines are added to a file, and
 * how write errors are told. FrameTrace::line is tested alone with fixed times; then traces are
 * run with a clock that returns a constant, so the file can be compared byte for byte. The last
 * test follows a run of failed writes through two callbacks: one error when it starts, and the
 * number of lost lines once a write succeeds again.
 */
#include "files/file_errors.h"
#include "files/frame_trace.h"
#include "files/text_file.h"
#include "support/frames.h"
#include "support/full_disk.h"
#include "support/qt_print.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fixed offset of 3600 seconds, not the machine's own zone, so the expected +01:00 holds
// wherever the tests run.
const QDateTime kWhen(QDate(2026, 12, 16), QTime(2, 40, 48, 123), QTimeZone(3600));

TEST(FrameTrace, LineHasIsoTimeDirectionAndHex) {
    struct Case {
        const char* name;
        QDateTime when;
        FrameEvent event;
        Bytes frame;
        QString line;
    };
    const std::vector<Case> cases = {
        {"sent",
         kWhen,
         FrameEvent::Sent,
         {0xA5, 0x81, 0x00, 0x35, 0xA6},
         "2026-12-16T02:40:48.123+01:00 TX A5 81 00 35 A6"},
        {"received",
         kWhen,
         FrameEvent::Received,
         {0xA5, 0x02, 0x00, 0x1D, 0x0F},
         "2026-12-16T02:40:48.123+01:00 RX A5 02 00 1D 0F"},
        {"CRC did not check",
         kWhen,
         FrameEvent::CrcWrong,
         {0xA5, 0x02, 0x00, 0x1D, 0x0E},
         "2026-12-16T02:40:48.123+01:00 RX A5 02 00 1D 0E CRC-Fehler"},
        {"CRC checked, shorter than its type",
         kWhen,
         FrameEvent::TooShort,
         {0xA5, 0x13, 0x00, 0x1C, 0x5E},
         "2026-12-16T02:40:48.123+01:00 RX A5 13 00 1C 5E zu kurz"},
        {"rest did not come in time",
         kWhen,
         FrameEvent::CutOff,
         {0xA5, 0x05, 0x08},
         "2026-12-16T02:40:48.123+01:00 RX A5 05 08 abgebrochen"},
        {"west of UTC",
         QDateTime(QDate(2026, 1, 2), QTime(23, 0, 0, 7), QTimeZone(-5 * 3600)),
         FrameEvent::Received,
         {0xFF},
         "2026-01-02T23:00:00.007-05:00 RX FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FrameTrace::line(c.when, c.event, c.frame), c.line);
    }
}

TEST(FrameTrace, AppendsToWhatTheFileHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");
    append_text_line(path, "vorher");
    {
        // The trace goes out of scope before the file is read and compared.
        FrameTrace trace(path, [] { return kWhen; });
        trace.record(FrameEvent::Sent, Bytes{0xA5, 0x98, 0x00, 0x6E, 0x61});
        // Skipped bytes leave no line, so the three calls add only two.
        trace.record(FrameEvent::Skipped, Bytes{0x11});  // noise, not a frame
        trace.record(FrameEvent::Received, Bytes{0xA5, 0x02, 0x00, 0x1D, 0x0F});
    }
    EXPECT_EQ(read_file_bytes(path),
              QByteArray("vorher\r\n"
                         "2026-12-16T02:40:48.123+01:00 TX A5 98 00 6E 61\r\n"
                         "2026-12-16T02:40:48.123+01:00 RX A5 02 00 1D 0F\r\n"));
}

TEST(FrameTrace, AFileThatCannotBeOpenedIsAFileError) {
    QTemporaryDir dir;
    try {
        // The error has to come from the constructor, before any frame is recorded.
        FrameTrace trace(dir.filePath("fehlt/trace.txt"));
        FAIL() << "opened";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), "Pfad nicht gefunden");
    }
}

TEST(FrameTrace, AWriteFailureIsReportedOnceWhileItLasts) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");
    FrameTrace trace(path, [] { return kWhen; });
    // The callbacks collect every call, so the vectors show how often each was called and not just
    // the last value.
    std::vector<int> reported;
    std::vector<std::uint64_t> resumed;
    trace.on_error([&](int e) { reported.push_back(e); });
    trace.on_resumed([&](std::uint64_t lost) { resumed.push_back(lost); });
    {
        const FullDisk full;
        for (int i = 0; i < 3; ++i) trace.record(FrameEvent::Sent, Bytes{0xA5});
    }
    EXPECT_EQ(reported, std::vector<int>{ENOSPC});
    EXPECT_TRUE(resumed.empty());
    // Only whole lines: those that failed are not in the file at all.
    trace.record(FrameEvent::Received, Bytes{0xA5, 0x01});
    EXPECT_EQ(read_file_bytes(path), QByteArray("2026-12-16T02:40:48.123+01:00 RX A5 01\r\n"));
    // The first write that succeeds reports the three lines lost before it. They are not written
    // later, so the total stays at 3.
    EXPECT_EQ(resumed, std::vector<std::uint64_t>{3});
    EXPECT_EQ(trace.lines_lost(), 3u);
}

}  // namespace
