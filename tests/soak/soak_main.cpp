// The link against the controller model on a noisy line.
// Usage: zk3_soak [frames] [seed]

#include "link_soak.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    LinkSoakOptions options;
    try {
        if (argc > 1) options.frames = std::stoull(argv[1]);
        if (argc > 2) options.seed = std::stoull(argv[2]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "usage: zk3_soak [frames] [seed]\n");
        return 2;
    }
    const SimFaults& f = options.faults;
    std::printf(
        "frames >= %llu, seed %llu, corrupt %.2f, split %d, noise %d, delay %d ms, "
        "X-code every %d ms, %d ms per tick\n",
        static_cast<unsigned long long>(options.frames),
        static_cast<unsigned long long>(options.seed), f.corrupt_share, f.split, f.noise,
        f.delay_ms, options.xcode_interval_ms, options.tick_ms);
    const LinkSoakResult r = run_link_soak(options);
    std::fputs(r.report().c_str(), stdout);
    return r.consistent() ? EXIT_SUCCESS : EXIT_FAILURE;
}
