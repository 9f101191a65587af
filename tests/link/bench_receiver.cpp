// How fast the receiver takes a long stream of mixed frames with noise in
// between from the in-memory port. The line itself carries 3840 bytes/s
// (38400 bit/s, ten bits a byte).
//
// Argument: bytes that arrive between two ticks (192 is what the line
// brings in 50 ms, 1024 fills the port's receive queue).

#include "link/link_session.h"
#include "support/frames.h"
#include "support/link_peer.h"
#include "support/memory_wsc32.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The frame count is kept beside the bytes so that the benchmark can check that none was lost.
struct Stream {
    Bytes bytes;
    std::size_t frames = 0;
};

// Built once, on first use, and shared by the runs. The fixed seed gives the same bytes each time,
// so results can be compared. The size is checked only before a frame is added, so the stream ends
// slightly above 1 MiB and on a complete frame; the next pass therefore does not begin in the
// middle of one.
const Stream& mixed_stream() {
    static const Stream stream = [] {
        Stream s;
        std::mt19937 rng(2024);
        const QByteArray version("ZK3 V1.07");
        while (s.bytes.size() < (1u << 20)) {
            // Zero to eight noise bytes go before each frame. A start byte among them is replaced
            // by 0, since it could open a false frame that swallows part of the real one and
            // upsets the count.
            for (auto n = static_cast<std::uint32_t>(rng() % 9); n > 0; --n) {
                auto b = static_cast<std::uint8_t>(rng());
                s.bytes.push_back(b == kTeleStartByte ? 0 : b);
            }
            Bytes payload;
            std::uint8_t type = 0;
            // The types are equally likely but differ in length: the payloads are 0, 9, 1, 4, 7
            // and 96 bytes, so type 18 makes up about four fifths of the payload bytes.
            switch (rng() % 6) {
                case 0:
                    type = 2;
                    break;
                case 1:
                    type = 5;
                    payload.assign(version.begin(), version.end());
                    break;
                case 2:
                    type = 6;
                    payload = {static_cast<std::uint8_t>(rng())};
                    break;
                case 3:
                    type = 12;
                    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(rng()));
                    break;
                case 4:
                    type = 19;
                    for (int i = 0; i < 7; ++i) payload.push_back(static_cast<std::uint8_t>(rng()));
                    break;
                default:
                    type = 18;
                    for (int i = 0; i < 96; ++i)
                        payload.push_back(static_cast<std::uint8_t>(rng()));
                    break;
            }
            const Bytes f = make_frame(type, payload);
            s.bytes.insert(s.bytes.end(), f.begin(), f.end());
            ++s.frames;
        }
        return s;
    }();
    return stream;
}

// Feeds the whole stream through the port once per iteration. For x_line_rate the stream's length
// is turned into seconds on the line, about 273 for 1 MiB, and divided by the measured time of one
// pass.
void BM_receiver(benchmark::State& state) {
    const Stream& stream = mixed_stream();
    const auto chunk = static_cast<std::size_t>(state.range(0));

    MemoryWsc32 sio;
    auto dev = sio.add_port();
    LinkSession link(sio);
    std::size_t decoded = 0;
    // The variadic generic lambda fits hooks of any signature, so whichever one a frame triggers,
    // the same counter goes up.
    auto count = [&decoded](auto&&...) { ++decoded; };
    link.install_hooks({count, count, count, count, count, count, count, count, count, count});
    LinkSessionTestPeer(link).uart().uart_open(0);

    for (auto _ : state) {
        decoded = 0;
        // Each round puts one chunk into the port and lets the receiver run; the last chunk may be
        // shorter. Frames can straddle two chunks, so the receiver has to carry a partial frame
        // over.
        for (std::size_t at = 0; at < stream.bytes.size(); at += chunk) {
            const std::size_t end = std::min(at + chunk, stream.bytes.size());
            dev->to_pc.insert(dev->to_pc.end(),
                              stream.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              stream.bytes.begin() + static_cast<std::ptrdiff_t>(end));
            link.receive();
        }
        // A receiver that dropped frames would look fast, so a wrong count voids the run.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (decoded != stream.frames) {
            state.SkipWithError("frames lost");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
    state.counters["frames"] = static_cast<double>(stream.frames);
    // Times faster than the line can deliver.
    state.counters["x_line_rate"] =
        benchmark::Counter(static_cast<double>(stream.bytes.size()) / 3840.0,
                           benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_receiver)->Arg(192)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
