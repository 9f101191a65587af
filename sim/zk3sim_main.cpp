// zk3sim: the controller model on a pseudo-terminal. Prints the path of the
// line's far end as its first line, then serves until SIGINT or SIGTERM. It
// can pull its line and plug in a new one, to play an adapter taken out.

#include "sim/control_fifo.h"
#include "sim/controller_model.h"
#include "sim/line_pace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void on_signal(int) {
    stop_requested = 1;
}

// Bytes the line could not take yet; a tool that does not read for a long
// time loses the oldest.
constexpr std::size_t kMaxPending = 64 * 1024;

std::string hex_line(const std::vector<std::uint8_t>& bytes) {
    std::string s;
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

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "zk3sim: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

struct Options {
    QString version_text = QStringLiteral("ZK3 V1.07");
    int error_code = 0;
    SimFaults faults;
    int xcode_interval_ms = 5000;
    std::uint64_t seed = 1;
    std::string link;          // symbolic link kept pointing at the current line
    int unplug_after_ms = -1;  // -1: never
    int replug_after_ms = -1;  // after the unplug; -1: never
    bool line_rate = false;    // both directions at the pace of a real line
    std::string control;       // FIFO of weather lines; empty: none
};

Options parse_options(const QCoreApplication& app) {
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Simulates a ZK3 controller on a pseudo-terminal.\n"
                       "The first line of output is the path to open, for example with\n"
                       "ZK3_PORTS=<path> zk3konfig"));
    p.addHelpOption();
    const QCommandLineOption version({QStringLiteral("version-text")},
                                     QStringLiteral("Program version to report."),
                                     QStringLiteral("text"), QStringLiteral("ZK3 V1.07"));
    const QCommandLineOption error({QStringLiteral("error-code")},
                                   QStringLiteral("Error memory code to report (0-255)."),
                                   QStringLiteral("code"), QStringLiteral("0"));
    const QCommandLineOption silent({QStringLiteral("silent")},
                                    QStringLiteral("Answer nothing and send nothing."));
    const QCommandLineOption delay({QStringLiteral("delay-ms")},
                                   QStringLiteral("Answer this many milliseconds late."),
                                   QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption corrupt(
        {QStringLiteral("corrupt")},
        QStringLiteral("Share 0..1 of frames sent with one byte changed."), QStringLiteral("share"),
        QStringLiteral("0"));
    const QCommandLineOption split({QStringLiteral("split")},
                                   QStringLiteral("Send frames in pieces, up to 20 ms apart."));
    const QCommandLineOption noise(
        {QStringLiteral("noise")},
        QStringLiteral("Send 1 to 8 random bytes (never 0xA5) before each frame."));
    const QCommandLineOption noise_start(
        {QStringLiteral("noise-start-bytes")},
        QStringLiteral("Let the noise contain the start byte 0xA5 (implies --noise)."));
    const QCommandLineOption link(
        {QStringLiteral("link")},
        QStringLiteral("Keep a symbolic link at this path pointing at the current line."),
        QStringLiteral("path"));
    const QCommandLineOption unplug({QStringLiteral("unplug-after-ms")},
                                    QStringLiteral("Close the line this long after the start."),
                                    QStringLiteral("ms"));
    const QCommandLineOption replug(
        {QStringLiteral("replug-after-ms")},
        QStringLiteral("Open a new line this long after the unplug and print its path."),
        QStringLiteral("ms"));
    const QCommandLineOption xcode({QStringLiteral("xcode-interval-ms")},
                                   QStringLiteral("Send an X-code report this often; 0 never."),
                                   QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption seed({QStringLiteral("seed")},
                                  QStringLiteral("Seed of weather, X-codes and faults."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption line_rate(
        {QStringLiteral("line-rate")},
        QStringLiteral("Keep the pace of a real line, 38400 bit/s 8N1 (3840 bytes/s): send no "
                       "faster, and take a request only once its bytes would have arrived."));
    const QCommandLineOption control(
        {QStringLiteral("control")},
        QStringLiteral("Read lines such as \"wind 12\", \"direction 3\", \"rain 1\", \"sun N 0\" "
                       "(or \"auto\" as the value) from this FIFO; made when missing."),
        QStringLiteral("path"));
    p.addOptions({version, error, silent, delay, corrupt, split, noise, noise_start, xcode, seed,
                  link, unplug, replug, line_rate, control});
    p.process(app);

    auto number = [&p](const QCommandLineOption& o, long long lo, long long hi) {
        bool ok = false;
        const long long v = p.value(o).toLongLong(&ok);
        if (!ok || v < lo || v > hi) {
            std::fprintf(stderr, "zk3sim: --%s takes a whole number from %lld to %lld\n",
                         qPrintable(o.names().first()), lo, hi);
            std::exit(2);
        }
        return v;
    };

    Options o;
    o.version_text = p.value(version);
    const bool latin1 = std::all_of(o.version_text.begin(), o.version_text.end(),
                                    [](QChar c) { return c.unicode() <= 0xFF; });
    if (!latin1 || o.version_text.size() > 255) {
        std::fprintf(stderr, "zk3sim: --version-text must be at most 255 Latin-1 characters\n");
        std::exit(2);
    }
    o.error_code = static_cast<int>(number(error, 0, 255));
    o.faults.silent = p.isSet(silent);
    o.faults.delay_ms = static_cast<int>(number(delay, 0, 600000));
    bool ok = false;
    o.faults.corrupt_share = p.value(corrupt).toDouble(&ok);
    if (!ok || !(o.faults.corrupt_share >= 0.0 && o.faults.corrupt_share <= 1.0)) {
        std::fprintf(stderr, "zk3sim: --corrupt takes a share from 0 to 1\n");
        std::exit(2);
    }
    o.faults.split = p.isSet(split);
    o.faults.noise_start_bytes = p.isSet(noise_start);
    o.faults.noise = p.isSet(noise) || o.faults.noise_start_bytes;
    o.xcode_interval_ms = static_cast<int>(number(xcode, 0, 86400000));
    o.seed = static_cast<std::uint64_t>(number(seed, 0, (1LL << 53)));
    if (p.isSet(link)) {
        o.link = QFile::encodeName(p.value(link)).toStdString();
        if (o.link.empty()) {
            std::fprintf(stderr, "zk3sim: --link needs a path\n");
            std::exit(2);
        }
    }
    if (p.isSet(control)) {
        o.control = QFile::encodeName(p.value(control)).toStdString();
        if (o.control.empty()) {
            std::fprintf(stderr, "zk3sim: --control needs a path\n");
            std::exit(2);
        }
    }
    if (p.isSet(unplug)) o.unplug_after_ms = static_cast<int>(number(unplug, 0, 86400000));
    if (p.isSet(replug)) {
        if (!p.isSet(unplug)) {
            std::fprintf(stderr, "zk3sim: --replug-after-ms needs --unplug-after-ms\n");
            std::exit(2);
        }
        o.replug_after_ms = static_cast<int>(number(replug, 0, 86400000));
    }
    o.line_rate = p.isSet(line_rate);
    return o;
}

// One end of a pseudo-terminal pair that the tool opens, with the slave held
// open here as well: without it the line hangs up each time the tool closes
// its end, and the tool's next open would find it dead.
struct Line {
    int master = -1;
    int slave = -1;
    std::string path;

    bool is_open() const { return master >= 0; }

    void open_new() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0) fail("posix_openpt");
        if (grantpt(master) != 0) fail("grantpt");
        if (unlockpt(master) != 0) fail("unlockpt");
        const char* slave_name = ptsname(master);
        if (!slave_name) fail("ptsname");
        path = slave_name;
        slave = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) fail("open slave");
        termios tio{};
        if (tcgetattr(slave, &tio) != 0) fail("tcgetattr");
        cfmakeraw(&tio);
        cfsetispeed(&tio, B38400);
        cfsetospeed(&tio, B38400);
        if (tcsetattr(slave, TCSANOW, &tio) != 0) fail("tcsetattr");
        if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) fail("fcntl");
    }

    // Closing both ends hangs the line up for the tool and removes the device.
    void close_both() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
        slave = master = -1;
    }
};

// Points the link at the line without a moment in which it is missing.
void point_link(const std::string& link, const std::string& target) {
    const std::string fresh = link + ".zk3sim-new";
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0) fail("symlink");
    if (rename(fresh.c_str(), link.c_str()) != 0) fail("rename link");
}

// Never replaces a file that is not a symbolic link.
void check_link_path(const std::string& link) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        std::fprintf(stderr, "zk3sim: --link %s exists and is not a symbolic link\n", link.c_str());
        std::exit(2);
    }
}

void print_path(const std::string& path) {
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
}

// What a run did, for comparing with the figures the tool shows.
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zk3sim"));
    const Options opt = parse_options(app);
    if (!opt.link.empty()) check_link_path(opt.link);
    ControlFifo control;
    if (!opt.control.empty()) {
        if (const std::string refused = control.open(opt.control); !refused.empty()) {
            std::fprintf(stderr, "zk3sim: --control %s\n", refused.c_str());
            return 2;
        }
    }

    Line line;
    line.open_new();
    if (!opt.link.empty()) point_link(opt.link, line.path);

    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ControllerModel model(opt.seed);
    model.version_text = opt.version_text;
    model.error_code = static_cast<std::uint8_t>(opt.error_code);
    model.faults = opt.faults;
    model.set_xcode_interval_ms(opt.xcode_interval_ms);

    using clock = std::chrono::steady_clock;
    const auto ns_now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now().time_since_epoch())
            .count();
    };
    // With --line-rate every byte in either direction waits for its time on the wire.
    LinePace to_tool;
    LinePace from_tool;
    std::vector<std::uint8_t> pending;
    const auto to_pending = [&pending](const std::vector<std::uint8_t>& bytes) {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        if (pending.size() > kMaxPending) {
            const std::size_t drop = pending.size() - kMaxPending;
            std::fprintf(stderr, "!! line not read, %zu bytes dropped\n", drop);
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(drop));
        }
    };
    model.sink = [&](const std::vector<std::uint8_t>& bytes) {
        if (!line.is_open()) return;  // no cable: what the controller sends is lost
        if (opt.line_rate)
            to_tool.put(bytes, ns_now());
        else
            to_pending(bytes);
    };
    model.on_request = [](const std::vector<std::uint8_t>& f) { log_line("<-", f); };
    model.on_garbage = [](const std::vector<std::uint8_t>& b) { log_line("<?", b, "  (skipped)"); };
    model.on_send = [](const std::vector<std::uint8_t>& f, bool corrupted) {
        log_line("->", f, corrupted ? "  (corrupted)" : "");
    };

    print_path(line.path);
    std::fprintf(stderr, "zk3sim: serving on %s\n", line.path.c_str());

    const auto start = clock::now();
    auto last = start;
    const auto unplug_at = start + std::chrono::milliseconds(opt.unplug_after_ms);
    const auto replug_at = unplug_at + std::chrono::milliseconds(opt.replug_after_ms);
    bool unplugged = false;
    bool replugged = false;
    while (!stop_requested) {
        int n = 0;
        pollfd pfd{line.master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        // Awake for the next byte due on the paced line, else every 10 ms.
        std::int64_t wait_ns = 10'000'000;
        for (const auto due : {to_tool.next_due(), from_tool.next_due()})
            if (due) wait_ns = std::clamp<std::int64_t>(*due - ns_now(), 0, wait_ns);
        const timespec wait{static_cast<time_t>(wait_ns / 1'000'000'000),
                            static_cast<long>(wait_ns % 1'000'000'000)};
        if (line.is_open()) {
            n = ppoll(&pfd, 1, &wait, nullptr);
            if (n < 0 && errno != EINTR) fail("poll");
        } else {
            ppoll(nullptr, 0, &wait, nullptr);
        }

        if (n > 0 && (pfd.revents & POLLIN)) {
            std::uint8_t buf[512];
            const ssize_t got = read(line.master, buf, sizeof buf);
            if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) fail("read");
            if (got > 0 && opt.line_rate)
                from_tool.put({buf, static_cast<std::size_t>(got)}, ns_now());
            else
                for (ssize_t i = 0; i < got; ++i) model.receive(buf[i]);
        }
        for (const std::uint8_t b : from_tool.take(ns_now())) model.receive(b);
        to_pending(to_tool.take(ns_now()));

        control.poll(model);
        const auto now = clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
        if (elapsed.count() > 0) {
            model.advance(static_cast<int>(elapsed.count()));
            last += elapsed;
        }

        if (line.is_open() && !pending.empty()) {
            const ssize_t put = write(line.master, pending.data(), pending.size());
            if (put > 0) {
                pending.erase(pending.begin(), pending.begin() + put);
            } else if (put < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                fail("write");
            }
        }

        if (opt.unplug_after_ms >= 0 && !unplugged && now >= unplug_at) {
            unplugged = true;
            // Like an adapter taken out, the device is gone until plugged in again.
            if (!opt.link.empty()) unlink(opt.link.c_str());
            line.close_both();
            pending.clear();
            to_tool = LinePace();
            from_tool = LinePace();
            std::fprintf(stderr, "zk3sim: line %s unplugged\n", line.path.c_str());
        }
        if (opt.replug_after_ms >= 0 && unplugged && !replugged && now >= replug_at) {
            replugged = true;
            line.open_new();
            if (!opt.link.empty()) point_link(opt.link, line.path);
            print_path(line.path);
            std::fprintf(stderr, "zk3sim: serving on %s\n", line.path.c_str());
        }
    }

    report_counters(model.counters());
    std::fprintf(stderr, "zk3sim: stopped\n");
    line.close_both();
    if (!opt.link.empty()) unlink(opt.link.c_str());
    return 0;
}
