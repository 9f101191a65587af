// Making the service report once the controller has answered: the PDF and
// the JSON built and both written as one, for a visit with a sensor check,
// a test run and a change, and for one with a 5000-character site and a
// ten-line note.

#include "config/konfig_layout.h"
#include "report/report_pdf.h"
#include "sim/controller_model.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const Timestamp kMade{QStringLiteral("15.12.26"), QStringLiteral("10:11:12"), QDate(2026, 12, 15)};

// The returned input points to check, so the caller must keep check alive for as long as it uses
// the input.
ReportInput visit(SensorCheck& check, bool long_texts) {
    ReportInput in;
    in.made = kMade;
    in.fields = {.technician = QStringLiteral("Erika Muster"),
                 .site = QStringLiteral("Schule Süd\nHauptstraße 1\n12345 Musterstadt"),
                 .note = QStringLiteral("Windrad getauscht"),
                 .customer = QStringLiteral("Stadt Musterstadt"),
                 .order = QStringLiteral("A-2026-117"),
                 .unit = QStringLiteral("4711")};
    if (long_texts) {
        in.fields.site.clear();
        for (int i = 0; in.fields.site.size() < 5000; ++i)
            in.fields.site += QStringLiteral("Gebäudeteil %1 ").arg(i);
        // The loop stops at the first piece that reaches 5000, so the excess is cut to give the
        // exact length.
        in.fields.site.truncate(5000);
        for (int i = 1; i <= 10; ++i) in.fields.note += QStringLiteral("Zeile %1\n").arg(i);
    }
    in.tool_version = QStringLiteral("1.0");
    in.port = QStringLiteral("/dev/ttyUSB0");
    const sim_konfig_t k = ControllerModel::default_konfig();
    konfig_block_t before{};
    std::copy(k.begin(), k.end(), before.begin());
    konfig_block_t after = before;
    after[konfig_offset::sun_threshold(3)] = 60;
    in.readings.version = QStringLiteral("ZK3 V1.07");
    in.readings.error_code = 2;
    in.readings.konfig = after;
    T_tele_get_sensorstatus sensor;
    sensor.Data = {5, 12, 40, 3, 0, 17, 0x90};
    in.readings.sensor = sensor;
    in.readings.sensor_time = kMade;
    check.start({.wind_kmh = 10, .step_seconds = 1});
    // Seven steps of one second at 20 ticks a second, 140 ticks in all.
    for (int i = 0; i < 7 * 20; ++i) check.tick();
    in.check = &check;
    RunSummary run;
    run.test = QStringLiteral("Empfangsdauertest");
    run.file = QStringLiteral("empfang.csv");
    run.started = kMade;
    // One hour at 20 ticks a second.
    run.ticks = 20 * 3600;
    run.counts = {{QStringLiteral("Nord Oben"), 50}};
    in.runs = {run};
    // The order makes the change a confirmed one: a known state before, the block sent, its
    // acknowledgement, and the same block read back.
    VisitKonfigs konfigs;
    konfigs.received(before);
    konfigs.sent(after);
    konfigs.acknowledged();
    konfigs.received(after);
    in.changes = visit_changes(konfigs.konfigs());
    return in;
}

// The input is built once outside the loop, so the time measured is that of building and writing
// the two files. From the second pass on they replace those of the pass before.
void BM_SaveReport(benchmark::State& state, bool long_texts) {
    QTemporaryDir dir;
    SensorCheck check{[] {}, [] { return kMade; }};
    const ReportInput in = visit(check, long_texts);
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    // save_service_report() returns a message on failure and nothing on success.
    for (auto _ : state)
        if (save_service_report(pdf, in)) state.SkipWithError("not written");
}
// The two captures differ just in the length of the texts, so their difference is the cost of
// wrapping and extra pages.
BENCHMARK_CAPTURE(BM_SaveReport, visit, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveReport, long_texts, true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object, which picks its platform plugin when constructed.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
