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

struct OptionText {
    const char* name;
    const char* help;
    const char* value_name;  // empty: a switch
    const char* fallback;
};

// In the order --help lists them.
constexpr OptionText kOptionTexts[] = {
    {"version-text", "Program version to report.", "text", "ZK3 V1.07"},
    {"error-code", "Error memory code to report (0-255).", "code", "0"},
    {"silent", "Answer nothing and send nothing.", "", ""},
    {"delay-ms", "Answer this many milliseconds late.", "ms", "0"},
    {"corrupt", "Share 0..1 of frames sent with one byte changed.", "share", "0"},
    {"split", "Send frames in pieces, up to 20 ms apart.", "", ""},
    {"noise", "Send 1 to 8 random bytes (never 0xA5) before each frame.", "", ""},
    {"noise-start-bytes", "Let the noise contain the start byte 0xA5 (implies --noise).", "", ""},
    {"xcode-interval-ms", "Send an X-code report this often; 0 never.", "ms", "5000"},
    {"seed", "Seed of weather, X-codes and faults.", "n", "1"},
    {"link", "Keep a symbolic link at this path pointing at the current line.", "path", ""},
    {"unplug-after-ms", "Close the line this long after the start.", "ms", ""},
    {"replug-after-ms", "Open a new line this long after the unplug and print its path.", "ms", ""},
    {"line-rate",
     "Keep the pace of a real line, 38400 bit/s 8N1 (3840 bytes/s): send no faster, and take a "
     "request only once its bytes would have arrived.",
     "", ""},
    {"control",
     "Read lines such as \"wind 12\", \"direction 3\", \"rain 1\", \"sun N 0\" (or \"auto\" as "
     "the value) from this FIFO; made when missing.",
     "path", ""},
};

constexpr long long kDayMs = 86400000;

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "zk3sim: %s\n", message.c_str());
    std::exit(2);
}

// The options' values, each checked in turn; the first bad one ends the program.
class OptionValues {
  public:
    explicit OptionValues(const QCommandLineParser& p) : p_(p) {}

    bool is_set(const char* name) const { return p_.isSet(QLatin1String(name)); }

    long long number(const char* name, long long lo, long long hi) const {
        bool ok = false;
        const long long v = p_.value(QLatin1String(name)).toLongLong(&ok);
        if (!ok || v < lo || v > hi)
            refuse(std::string("--") + name + " takes a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi));
        return v;
    }

    QString version_text() const {
        const QString text = p_.value(QStringLiteral("version-text"));
        const bool latin1 =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (!latin1 || text.size() > 255)
            refuse("--version-text must be at most 255 Latin-1 characters");
        return text;
    }

    double share(const char* name) const {
        bool ok = false;
        const double v = p_.value(QLatin1String(name)).toDouble(&ok);
        if (!ok || !(v >= 0.0 && v <= 1.0))
            refuse(std::string("--") + name + " takes a share from 0 to 1");
        return v;
    }

    // Empty when the option is not given.
    std::string path(const char* name) const {
        if (!is_set(name)) return {};
        const std::string path = QFile::encodeName(p_.value(QLatin1String(name))).toStdString();
        if (path.empty()) refuse(std::string("--") + name + " needs a path");
        return path;
    }

  private:
    const QCommandLineParser& p_;
};

Options read_options(const OptionValues& v) {
    Options o;
    o.version_text = v.version_text();
    o.error_code = static_cast<int>(v.number("error-code", 0, 255));
    o.faults.silent = v.is_set("silent");
    o.faults.delay_ms = static_cast<int>(v.number("delay-ms", 0, 600000));
    o.faults.corrupt_share = v.share("corrupt");
    o.faults.split = v.is_set("split");
    o.faults.noise_start_bytes = v.is_set("noise-start-bytes");
    o.faults.noise = v.is_set("noise") || o.faults.noise_start_bytes;
    o.xcode_interval_ms = static_cast<int>(v.number("xcode-interval-ms", 0, kDayMs));
    o.seed = static_cast<std::uint64_t>(v.number("seed", 0, (1LL << 53)));
    o.link = v.path("link");
    o.control = v.path("control");
    if (v.is_set("unplug-after-ms"))
        o.unplug_after_ms = static_cast<int>(v.number("unplug-after-ms", 0, kDayMs));
    if (v.is_set("replug-after-ms")) {
        if (!v.is_set("unplug-after-ms")) refuse("--replug-after-ms needs --unplug-after-ms");
        o.replug_after_ms = static_cast<int>(v.number("replug-after-ms", 0, kDayMs));
    }
    o.line_rate = v.is_set("line-rate");
    return o;
}

Options parse_options(const QCoreApplication& app) {
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Simulates a ZK3 controller on a pseudo-terminal.\n"
                       "The first line of output is the path to open, for example with\n"
                       "ZK3_PORTS=<path> zk3konfig"));
    p.addHelpOption();
    for (const OptionText& t : kOptionTexts)
        p.addOption(QCommandLineOption(QString::fromUtf8(t.name), QString::fromUtf8(t.help),
                                       QString::fromUtf8(t.value_name),
                                       QString::fromUtf8(t.fallback)));
    p.process(app);
    return read_options(OptionValues(p));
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
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        refuse("--link " + link + " exists and is not a symbolic link");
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

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

using Clock = std::chrono::steady_clock;

std::int64_t ns_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The model on its line: what goes either way, paced or not, and the
// unplugging and plugging in again on their times.
class Bench {
  public:
    Bench(const Options& opt, ControlFifo& control, Line& line)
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
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // Until SIGINT or SIGTERM.
    void serve() {
        announce();
        const auto start = Clock::now();
        last_ = start;
        unplug_at_ = start + std::chrono::milliseconds(opt_.unplug_after_ms);
        replug_at_ = unplug_at_ + std::chrono::milliseconds(opt_.replug_after_ms);
        while (!stop_requested) {
            if (wait_for_line()) read_from_tool();
            for (const std::uint8_t b : from_tool_.take(ns_now())) model_.receive(b);
            to_pending(to_tool_.take(ns_now()));
            control_.poll(model_);
            const auto now = Clock::now();
            advance_model(now);
            write_to_tool();
            if (opt_.unplug_after_ms >= 0 && !unplugged_ && now >= unplug_at_) unplug();
            if (opt_.replug_after_ms >= 0 && unplugged_ && !replugged_ && now >= replug_at_)
                replug();
        }
    }

    const SimCounters& counters() const { return model_.counters(); }

  private:
    void announce() {
        print_path(line_.path);
        std::fprintf(stderr, "zk3sim: serving on %s\n", line_.path.c_str());
    }

    void from_model(const std::vector<std::uint8_t>& bytes) {
        if (!line_.is_open()) return;  // no cable: what the controller sends is lost
        if (opt_.line_rate)
            to_tool_.put(bytes, ns_now());
        else
            to_pending(bytes);
    }

    void to_pending(const std::vector<std::uint8_t>& bytes) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        if (pending_.size() > kMaxPending) {
            const std::size_t drop = pending_.size() - kMaxPending;
            std::fprintf(stderr, "!! line not read, %zu bytes dropped\n", drop);
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
        }
    }

    // True when the tool has sent bytes.
    bool wait_for_line() {
        pollfd pfd{line_.master, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
        // Awake for the next byte due on the paced line, else every 10 ms.
        std::int64_t wait_ns = 10'000'000;
        for (const auto due : {to_tool_.next_due(), from_tool_.next_due()})
            if (due) wait_ns = std::clamp<std::int64_t>(*due - ns_now(), 0, wait_ns);
        const timespec wait{static_cast<time_t>(wait_ns / 1'000'000'000),
                            static_cast<long>(wait_ns % 1'000'000'000)};
        if (!line_.is_open()) {
            ppoll(nullptr, 0, &wait, nullptr);
            return false;
        }
        const int n = ppoll(&pfd, 1, &wait, nullptr);
        if (n < 0 && errno != EINTR) fail("poll");
        return n > 0 && (pfd.revents & POLLIN);
    }

    void read_from_tool() {
        std::uint8_t buf[512];
        const ssize_t got = read(line_.master, buf, sizeof buf);
        if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) fail("read");
        if (got > 0 && opt_.line_rate)
            from_tool_.put({buf, static_cast<std::size_t>(got)}, ns_now());
        else
            for (ssize_t i = 0; i < got; ++i) model_.receive(buf[i]);
    }

    void advance_model(Clock::time_point now) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
        if (elapsed.count() > 0) {
            model_.advance(static_cast<int>(elapsed.count()));
            last_ += elapsed;
        }
    }

    void write_to_tool() {
        if (!line_.is_open() || pending_.empty()) return;
        const ssize_t put = write(line_.master, pending_.data(), pending_.size());
        if (put > 0)
            pending_.erase(pending_.begin(), pending_.begin() + put);
        else if (put < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
            fail("write");
    }

    // Like an adapter taken out, the device is gone until plugged in again.
    void unplug() {
        unplugged_ = true;
        if (!opt_.link.empty()) unlink(opt_.link.c_str());
        line_.close_both();
        pending_.clear();
        to_tool_ = LinePace();
        from_tool_ = LinePace();
        std::fprintf(stderr, "zk3sim: line %s unplugged\n", line_.path.c_str());
    }

    void replug() {
        replugged_ = true;
        line_.open_new();
        if (!opt_.link.empty()) point_link(opt_.link, line_.path);
        announce();
    }

    const Options& opt_;
    ControlFifo& control_;
    Line& line_;
    ControllerModel model_;
    // With --line-rate every byte in either direction waits for its time on the wire.
    LinePace to_tool_;
    LinePace from_tool_;
    std::vector<std::uint8_t> pending_;
    Clock::time_point last_;
    Clock::time_point unplug_at_;
    Clock::time_point replug_at_;
    bool unplugged_ = false;
    bool replugged_ = false;
};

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
    install_stop_signals();

    Bench bench(opt, control, line);
    bench.serve();

    report_counters(bench.counters());
    std::fprintf(stderr, "zk3sim: stopped\n");
    line.close_both();
    if (!opt.link.empty()) unlink(opt.link.c_str());
    return 0;
}
