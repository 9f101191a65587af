// The link against the controller model on a noisy line.
// Usage: zk3_soak [frames] [seed] [--start-bytes]
// --start-bytes lets the noise contain the start byte: false frame starts
// then swallow good frames, and junk that happens to pass the CRC reaches
// the hooks as unexpected frames.

#include "link_soak.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    LinkSoakOptions options;
    try {
        if (argc > 1) options.frames = std::stoull(argv[1]);
        if (argc > 2) options.seed = std::stoull(argv[2]);
        if (argc > 3 && std::string(argv[3]) == "--start-bytes")
            options.faults.noise_start_bytes = true;
        else if (argc > 3)
            throw std::invalid_argument(argv[3]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "usage: zk3_soak [frames] [seed] [--start-bytes]\n");
        return 2;
    }
    const SimFaults& f = options.faults;
    std::printf(
        "frames >= %llu, seed %llu, corrupt %.2f, split %d, noise %d, delay %d ms, "
        "start bytes in noise %d, X-code every %d ms, %d ms per tick\n",
        static_cast<unsigned long long>(options.frames),
        static_cast<unsigned long long>(options.seed), f.corrupt_share, f.split, f.noise,
        f.delay_ms, f.noise_start_bytes, options.xcode_interval_ms, options.tick_ms);
    const LinkSoakResult r = run_link_soak(options);
    std::fputs(r.report().c_str(), stdout);
    return r.consistent() ? EXIT_SUCCESS : EXIT_FAILURE;
}
