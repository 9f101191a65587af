// What the sensor chart adds to a simulated day: the window with both
// endurance tests, the sensor test polling every second, once without the
// chart and once with it, each in a child process of its own so that the
// resident sets do not mix. The window is shown (offscreen) on the page
// "Sensorstatus", so the chart is really drawn.
// Usage: zk3_chart_bench [ticks]   (default 1728000 = 24 h of 50 ms ticks)

#include "endurance.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Pass {
    double tick_us = 0;
    double tick_cpu_us = 0;
    double loop_us = 0;
    long rss_start_kib = 0;
    long rss_end_kib = 0;
    long rss_peak_kib = 0;
    unsigned long long readings = 0;
    int rows_match = 0;
};

long peak_kib() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

Pass run_pass(int argc, char** argv, std::int64_t ticks, bool chart) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    EnduranceOptions options;
    options.ticks = ticks;
    options.folder = dir.path();
    options.sensor_interval_s = 1;
    options.show_window = true;
    options.chart = chart;
    const EnduranceResult r = run_endurance(options, [chart](const EndurancePeriod& p, int n) {
        std::fprintf(stderr, "%s hour %2d: tick %.1f us, cpu %.1f us, loop %.1f us, %ld KiB\n",
                     chart ? "chart" : "no chart", n, p.mean_tick_us, p.mean_tick_cpu_us,
                     p.mean_loop_us, p.rss_kib);
    });
    Pass pass;
    double n = 0;
    for (const EndurancePeriod& p : r.periods) {
        const auto t = static_cast<double>(p.ticks);
        pass.tick_us += p.mean_tick_us * t;
        pass.tick_cpu_us += p.mean_tick_cpu_us * t;
        pass.loop_us += p.mean_loop_us * t;
        n += t;
    }
    pass.tick_us /= n;
    pass.tick_cpu_us /= n;
    pass.loop_us /= n;
    pass.rss_start_kib = r.rss_start_kib;
    pass.rss_end_kib = r.rss_kib.back().second;
    pass.rss_peak_kib = peak_kib();
    pass.readings = r.chart_readings;
    pass.rows_match = r.rows_match() ? 1 : 0;
    return pass;
}

// One pass in a child process of its own, so the resident sets do not mix.
struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child start(int argc, char** argv, std::int64_t ticks, bool chart) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fds[0]);
        const Pass pass = run_pass(argc, argv, ticks, chart);
        const bool written = write(fds[1], &pass, sizeof pass) == sizeof pass;
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Waits for the pass and reads its figures back.
bool finish(const Child& child, Pass& out) {
    if (child.pid < 0) return false;
    const bool read_whole = read(child.fd, &out, sizeof out) == sizeof out;
    close(child.fd);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return read_whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::int64_t ticks = 1728000;
    try {
        if (argc > 1) ticks = std::stoll(argv[1]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "usage: zk3_chart_bench [ticks]\n");
        return 2;
    }
    // Both passes run at the same time, so they share the machine's load.
    const Child without = start(argc, argv, ticks, false);
    const Child with = start(argc, argv, ticks, true);
    Pass off, on;
    const bool off_ok = finish(without, off);
    if (!finish(with, on) || !off_ok) {
        std::fprintf(stderr, "a pass failed\n");
        return 1;
    }
    std::printf("%lld ticks (%.2f simulated hours), sensor test every 1 s\n",
                static_cast<long long>(ticks), static_cast<double>(ticks) / 72000.0);
    std::printf("           tick us  cpu us  loop us  VmRSS start/end/peak KiB  readings  rows\n");
    for (const auto& [name, p] : {std::pair{"no chart", off}, std::pair{"chart", on}})
        std::printf("%-9s  %7.1f  %6.1f  %7.1f  %7ld/%7ld/%7ld  %9llu  %s\n", name, p.tick_us,
                    p.tick_cpu_us, p.loop_us, p.rss_start_kib, p.rss_end_kib, p.rss_peak_kib,
                    p.readings, p.rows_match != 0 ? "match" : "DO NOT MATCH");
    const double tick_added = (on.tick_cpu_us / off.tick_cpu_us - 1.0) * 100.0;
    const double loop_added = (on.loop_us / off.loop_us - 1.0) * 100.0;
    const double mb_added = static_cast<double>(on.rss_peak_kib - off.rss_peak_kib) / 1024.0;
    std::printf("chart adds: %.1f %% tick CPU time, %.1f %% loop time, %.1f MB peak VmRSS\n",
                tick_added, loop_added, mb_added);
    const bool ok = tick_added <= 20.0 && mb_added <= 30.0 && on.rows_match && off.rows_match;
    std::printf("RESULT %s\n", ok ? "within 20 % and 30 MB" : "OVER THE LIMITS");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
