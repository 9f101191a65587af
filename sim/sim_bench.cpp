/*
 * Runs the model on its line until a signal sets stop_requested. Each round of serve() waits
 * briefly, feeds the tool's bytes to model_, moves the model's clock by the real time passed and
 * writes pending_ out. What the model sends comes back through its sink into from_model(). With
 * opt_.line_rate set, bytes wait in from_tool_ and to_tool_ for their time. install_stop_signals()
 * has to run before serve() for the signals to end the loop in order.
 */
#include "sim/sim_bench.h"

#include "sim/sim_exit.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void on_signal(int) {
    stop_requested = 1;
}

// Bytes the line could not take yet; a tool that does not read for a long
// time loses the oldest.
constexpr std::size_t kMaxPending = std::size_t{64} * 1024;

std::string hex_line(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    // Room for two digits, the space and the closing zero.
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

void log_line(const char* tag, const std::vector<std::uint8_t>& bytes, const char* note = "") {
    std::fprintf(stderr, "%s %s%s\n", tag, hex_line(bytes).c_str(), note);
}

std::int64_t ns_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void print_path(const std::string& path) {
    std::printf("%s\n", path.c_str());
    // stdout is fully buffered when it goes to a pipe, and a script waiting there for the path
    // would not get it.
    std::fflush(stdout);
}

}  // namespace

void report_counters(const SimCounters& c) {
    std::string by_type;
    for (std::size_t t = 0; t < c.intact_by_type.size(); ++t) {
        if (c.intact_by_type[t] == 0) continue;
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in " " + std::string&&.
        by_type += ' ';
        by_type += std::to_string(t);
        by_type += ':';
        by_type += std::to_string(c.intact_by_type[t]);
    }
    std::fprintf(stderr,
                 "zk3sim: requests %llu, bad requests %llu, garbage bytes %llu, frames sent %llu, "
                 "intact %llu, corrupted %llu, noise bytes %llu\n"
                 "zk3sim: intact frames by type:%s\n",
                 static_cast<unsigned long long>(c.requests),
                 static_cast<unsigned long long>(c.requests_bad),
                 static_cast<unsigned long long>(c.garbage_bytes),
                 static_cast<unsigned long long>(c.frames_sent),
                 static_cast<unsigned long long>(c.frames_intact),
                 static_cast<unsigned long long>(c.frames_corrupted),
                 static_cast<unsigned long long>(c.noise_bytes), by_type.c_str());
}

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// opt, control and line are kept as references and must outlive the bench. The sink holds this, so
// the bench must stay at its address.
SimBench::SimBench(const SimOptions& opt, ControlFifo& control, SimLine& line)
    : opt_(opt), control_(control), line_(line), model_(opt.seed) {
    model_.version_text = opt.version_text;
    model_.error_code = static_cast<std::uint8_t>(opt.error_code);
    model_.faults = opt.faults;
    model_.set_xcode_interval_ms(opt.xcode_interval_ms);
    model_.sink = [this](const std::vector<std::uint8_t>& bytes) { from_model(bytes); };
    model_.on_request = [](const std::vector<std::uint8_t>& f) { log_line("<-", f); };
    model_.on_garbage = [](const std::vector<std::uint8_t>& b) {
        log_line("<?", b, "  (skipped)");
    };
    model_.on_send = [](const std::vector<std::uint8_t>& f, bool corrupted) {
        log_line("->", f, corrupted ? "  (corrupted)" : "");
    };
}

void SimBench::serve() {
    announce();
    const auto start = Clock::now();
    last_ = start;
    unplug_at_ = start + std::chrono::milliseconds(opt_.unplug_after_ms);
    // Counted from the unplugging, not from the start: 2000 and 3000 ms plug in again after 5000.
    replug_at_ = unplug_at_ + std::chrono::milliseconds(opt_.replug_after_ms);
    while (!stop_requested) {
        if (wait_for_line()) read_from_tool();
        // Without line_rate both paced queues stay empty, and these two lines pass nothing on.
        for (const std::uint8_t b : from_tool_.take(ns_now())) model_.receive(b);
        to_pending(to_tool_.take(ns_now()));
        control_.poll(model_);
        const auto now = Clock::now();
        // Advanced before the write, so that unpaced answers falling due now still go out in this
        // round.
        advance_model(now);
        write_to_tool();
        if (opt_.unplug_after_ms >= 0 && !unplugged_ && now >= unplug_at_) unplug();
        if (opt_.replug_after_ms >= 0 && unplugged_ && !replugged_ && now >= replug_at_) replug();
    }
}

void SimBench::announce() {
    print_path(line_.path);
    std::fprintf(stderr, "zk3sim: serving on %s\n", line_.path.c_str());
}

void SimBench::from_model(const std::vector<std::uint8_t>& bytes) {
    if (!line_.is_open()) return;  // no cable: what the controller sends is lost
    if (opt_.line_rate)
        to_tool_.put(bytes, ns_now());
    else
        to_pending(bytes);
}

void SimBench::to_pending(const std::vector<std::uint8_t>& bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() > kMaxPending) {
        // The newest 64 KiB stay: of 65600 bytes the first 64 go.
        const std::size_t drop = pending_.size() - kMaxPending;
        std::fprintf(stderr, "!! line not read, %zu bytes dropped\n", drop);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

bool SimBench::wait_for_line() {
    // POLLOUT is asked for only with bytes pending; a line that can take more would otherwise end
    // every wait at once.
    pollfd pfd{line_.master, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
    // Awake for the next byte due on the paced line, else every 10 ms.
    std::int64_t wait_ns = 10'000'000;
    // Each due time can only shorten the wait, and an overdue byte brings it to 0.
    for (const auto due : {to_tool_.next_due(), from_tool_.next_due()})
        if (due) wait_ns = std::clamp<std::int64_t>(*due - ns_now(), 0, wait_ns);
    const timespec wait{static_cast<time_t>(wait_ns / 1'000'000'000),
                        static_cast<long>(wait_ns % 1'000'000'000)};
    if (!line_.is_open()) {
        // With no descriptor ppoll only sleeps, which keeps the loop at its pace while unplugged.
        ppoll(nullptr, 0, &wait, nullptr);
        return false;
    }
    const int n = ppoll(&pfd, 1, &wait, nullptr);
    // A signal ends the wait with EINTR; serve() then gets to look at stop_requested.
    if (n < 0 && errno != EINTR) fail("poll");
    return n > 0 && (pfd.revents & POLLIN);
}

void SimBench::read_from_tool() {
    std::uint8_t buf[512];
    const ssize_t got = read(line_.master, buf, sizeof buf);
    // The master of a Linux pseudo-terminal gives EIO while nobody has the other end open; passing
    // over it lets a tool close the line and come back.
    if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) fail("read");
    if (got > 0 && opt_.line_rate)
        from_tool_.put({buf, static_cast<std::size_t>(got)}, ns_now());
    else
        for (ssize_t i = 0; i < got; ++i) model_.receive(buf[i]);
}

void SimBench::advance_model(Clock::time_point now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
    if (elapsed.count() > 0) {
        model_.advance(static_cast<int>(elapsed.count()));
        // Moves by whole milliseconds only, so the rest counts in the next round: after 2.7 ms the
        // model gets 2 and 0.7 stays.
        last_ += elapsed;
    }
}

void SimBench::write_to_tool() {
    if (!line_.is_open() || pending_.empty()) return;
    // The line may take only part of the bytes; the others stay at the front for the next round.
    const ssize_t put = write(line_.master, pending_.data(), pending_.size());
    if (put > 0)
        pending_.erase(pending_.begin(), pending_.begin() + put);
    else if (put < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
        fail("write");
}

void SimBench::unplug() {
    unplugged_ = true;
    if (!opt_.link.empty()) unlink(opt_.link.c_str());
    line_.close_both();
    // Bytes under way in either direction are lost, and new LinePace objects also forget how long
    // the line was busy. The model keeps its state and runs on.
    pending_.clear();
    to_tool_ = LinePace();
    from_tool_ = LinePace();
    std::fprintf(stderr, "zk3sim: line %s unplugged\n", line_.path.c_str());
}

void SimBench::replug() {
    replugged_ = true;
    line_.open_new();
    // After open_new(), so that the link and the printed path name the newly opened line.
    if (!opt_.link.empty()) point_link(opt_.link, line_.path);
    announce();
}
