// The log pane with 100 000 lines: filtering it, and adding a line once it
// is full (every new line also drops the oldest).

#include "app/log_model.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// Both the capacity given to LogModel and the number of lines fill() appends, so the pane is
// exactly full before timing starts.
constexpr int kLines = 100000;

// Lines as the sensor test and the reception test log them, with frames.
void fill(LogModel& model) {
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const std::array<std::uint8_t, 12> frame{0xA5, 0x13, 0x07, 1, 2, 3, 4, 5, 6, 7, 0x3C, 0x9E};
    for (int i = 0; i < kLines; ++i) {
        // Minutes and seconds wrap at 60 and keep two digits: i = 3725 gives 10:02:05.
        const QString time = QStringLiteral("15.12.2026: Uhrzeit = 10:%1:%2")
                                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        // Every twentieth line, 5000 of the 100 000, is an X-Code line; rare_word below searches
        // for these.
        if (i % 20 == 19)
            model.append(
                start + 50 * i,
                QStringLiteral("X-Code %1 empfangen von NO: Sonne ein ").arg(i % 256) + time,
                frame);
        else
            model.append(start + 50 * i,
                         QStringLiteral("tele_send_sensorstatus empfangen: ") + time, frame);
    }
}

// The model is filled before the timed loop. An iteration sets the filter and clears it again, so
// the next one starts from all lines.
void BM_Filter(benchmark::State& state, const char* text, bool hex) {
    LogModel model(kLines);
    fill(model);
    model.set_show_hex(hex);
    for (auto _ : state) {
        model.set_filter(QString::fromUtf8(text));
        benchmark::DoNotOptimize(model.rowCount());
        model.set_filter(QString());
    }
    // The last iteration left the filter empty, so it is set once more; otherwise "rows" would
    // count every line.
    model.set_filter(QString::fromUtf8(text));
    state.counters["rows"] = model.rowCount();
    state.counters["store_bytes_per_line"] =
        static_cast<double>(model.store().memory_bytes()) / kLines;
}
BENCHMARK_CAPTURE(BM_Filter, rare_word, "x-code", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, every_line, "uhrzeit", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, no_line, "windfahne", false)->Unit(benchmark::kMillisecond);
// The text is the last two bytes of the frame that fill() gives every line.
BENCHMARK_CAPTURE(BM_Filter, with_hex, "3c 9e", true)->Unit(benchmark::kMillisecond);

void BM_AppendToFullPane(benchmark::State& state) {
    LogModel model(kLines);
    // Filled up front, so that already the first timed append drops a line.
    fill(model);
    const std::array<std::uint8_t, 12> frame{0xA5, 0x13, 0x07, 1, 2, 3, 4, 5, 6, 7, 0x3C, 0x9E};
    const QString line =
        QStringLiteral("tele_send_sensorstatus empfangen: 15.12.2026: Uhrzeit = 10:11:12");
    qint64 t = 0;
    for (auto _ : state) model.append(++t, line, frame);
}
BENCHMARK(BM_AppendToFullPane);

}  // namespace

BENCHMARK_MAIN();
