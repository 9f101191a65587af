// 24 simulated hours of both endurance tests in the window, offscreen.
// Usage: zk3_endurance [ticks]   (default 1728000 = 24 h of 50 ms ticks)

#include "endurance.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

// Exit code 0 means the rows match the answers, 1 that they do not or that there is no temporary
// folder, and 2 an argument that is not a number.
int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    EnduranceOptions options;
    try {
        if (argc > 1) options.ticks = std::stoll(argv[1]);
        // A second argument sets the period length in ticks; 1200 gives a line per simulated
        // minute. std::stoll throws when there is no leading number or it is out of range, and
        // both exceptions end in the handler below.
        if (argc > 2) options.ticks_per_period = std::stoll(argv[2]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "usage: zk3_endurance [ticks]\n");
        return 2;
    }
    // Removes the folder with both CSV files when main returns, so it has to outlive the run.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    options.folder = dir.path();
    // 72,000 ticks of 50 ms are one hour, so the default of 1,728,000 prints as 24.00.
    std::printf(
        "%lld ticks of 50 ms (%.2f simulated hours), sensor test at 0 s, X-code every "
        "%d ms, files in %s\n",
        static_cast<long long>(options.ticks), static_cast<double>(options.ticks) / 72000.0,
        options.xcode_interval_ms, qPrintable(options.folder));
    std::printf("period  ticks   tick us  tick cpu us  loop us  VmRSS KiB  lines Senden/Empfang\n");
    std::fflush(stdout);
    const EnduranceResult r = run_endurance(options, [](const EndurancePeriod& p, int n) {
        std::printf("%6d  %6lld  %7.1f  %11.1f  %7.1f  %9ld  %d/%d\n", n,
                    static_cast<long long>(p.ticks), p.mean_tick_us, p.mean_tick_cpu_us,
                    p.mean_loop_us, p.rss_kib, p.log_lines_senden, p.log_lines_empfang);
        // Output to a pipe or file is buffered in blocks; flushing shows each period as it ends
        // during a long run.
        std::fflush(stdout);
    });

    std::printf("VmRSS KiB at start: %ld\n", r.rss_start_kib);
    for (const auto& [tick, kib] : r.rss_kib)
        std::printf("VmRSS KiB after %lld ticks (%.2f h): %ld\n", static_cast<long long>(tick),
                    static_cast<double>(tick) / 72000.0, kib);
    std::printf("sensor requests taken by the model: %llu\n",
                static_cast<unsigned long long>(r.sensor_requests));
    std::printf("sensor answers received: %llu, rows in the file: %llu\n",
                static_cast<unsigned long long>(r.sensor_answers),
                static_cast<unsigned long long>(r.sensor_rows));
    std::printf("X-codes received: %llu, rows in the file: %llu\n",
                static_cast<unsigned long long>(r.xcodes),
                static_cast<unsigned long long>(r.xcode_rows));
    std::printf("boxes shown: %zu, bytes left on the line: %zu\n", r.boxes, r.pending_bytes);
    std::printf("RESULT %s\n", r.rows_match() ? "rows match the answers" : "kRows DO NOT MATCH");
    return r.rows_match() ? EXIT_SUCCESS : EXIT_FAILURE;
}
