// Writes the configuration file, both endurance test logs and a trace from
// fixed inputs into a folder, so that the files two builds write (Linux and
// Windows) can be compared byte for byte.
#include "diag/endurance_test.h"
#include "files/file_errors.h"
#include "files/frame_trace.h"
#include "files/konfig_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>

#include <cstdio>
#include <vector>

namespace {

// Narrows by an explicit cast, because a braced list of bytes does not take an int computed at run
// time. The callers below pass 0 to 255, so no value changes here.
std::uint8_t b(int value) {
    return static_cast<std::uint8_t>(value);
}

void write_samples(const QDir& dir) {
    const Timestamp when{QStringLiteral("15.12.2026"), QStringLiteral("10:11:12")};
    // Date and time come from this fixed value; a real clock would make the log rows differ from
    // run to run.
    const Clock clock = [when] { return when; };
    const LogLine ignore = [](const QString&) {};

    konfig_block_t block{};
    for (int i = 0; i < 96; ++i) block[static_cast<std::size_t>(i)] = (i * 37 + 5) % 256;
    block[0] = -1;  // only the low eight bits are written
    // In the low eight bits -1 becomes 255 and 300 becomes 44 (300 - 256).
    block[1] = 300;
    save_konfig_file(dir.filePath(QStringLiteral("konfig.txt")), block);

    SensorTest sensor([] {}, ignore, ignore, clock);
    // The header is written by start(), so it has to come before the rows. No tick is run here, so
    // the 30 seconds bring no further request.
    sensor.start(dir.filePath(QStringLiteral("sensor.csv")), 30);
    for (int i = 0; i < 16; ++i) {
        T_tele_get_sensorstatus r;
        r.Data = {b(i % 9), b(i * 7 % 200), b(i * 13 % 256), b(i * 29 % 256),
                  b(i * 3), b(255 - i),     b(i * 16 % 256)};
        sensor.log_answer(make_sensor_view(r));
    }

    ReceptionTest empfang([] {}, ignore, ignore, clock);
    empfang.start(dir.filePath(QStringLiteral("empfang.csv")));
    sensor_codes_t codes;
    codes[0] = QStringLiteral("01005A");
    codes[2] = QStringLiteral("0F0003");
    for (int i = 0; i < 24; ++i) {
        T_tele_xcode x;
        x.Data = {b(i * 11 % 256), b(i % 4), b(i % 13)};
        empfang.hook_xcode(x, codes);
    }

    // A fixed offset of 3600 seconds from UTC keeps the trace independent of the machine's time
    // zone.
    const QDateTime at(QDate(2026, 12, 15), QTime(10, 11, 12, 345), QTimeZone(3600));
    FrameTrace trace(dir.filePath(QStringLiteral("trace.txt")), [at] { return at; });
    const std::vector<std::uint8_t> request{0xA5, 0x81, 0x00, 0x35, 0xA6};
    const std::vector<std::uint8_t> answer{0xA5, 0x05, 0x09, 0x5A, 0x4B, 0x33, 0x20,
                                           0x56, 0x31, 0x2E, 0x30, 0x37, 0x53, 0xC4};
    trace.record(FrameEvent::Sent, request);
    trace.record(FrameEvent::Received, answer);
    // The same bytes go in a second time, now under another event.
    trace.record(FrameEvent::CrcWrong, answer);
}

}  // namespace

// Exits with 2 without exactly one argument, with 1 and the message on a file error, and with 0
// once the samples are written.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk3_file_samples FOLDER\n");
        return 2;
    }
    try {
        write_samples(QDir(QString::fromLocal8Bit(argv[1])));
    } catch (const EInOutError& e) {
        std::fprintf(stderr, "zk3_file_samples: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
