/*
 * Builds the command line parser from one table of options and turns the parsed text into a
 * SimOptions. OptionValues does the checking: each getter returns a value in range or ends the
 * program through refuse, so read_options needs no error path. Values are read in the order of its
 * lines, and with several bad ones only the first is reported.
 */
#include "sim/sim_options.h"

#include "sim/sim_exit.h"

#include <QCommandLineParser>
#include <QFile>

#include <algorithm>

namespace {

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

// One day, 24 * 60 * 60 * 1000 ms; it still fits the int fields that the checked numbers are cast
// to.
constexpr long long kDayMs = 86400000;

// The options' values, each checked in turn; the first bad one ends the program.
class OptionValues {
  public:
    // Keeps only a reference, so the parser must outlive this object; parse_sim_options holds both
    // until the values are read.
    explicit OptionValues(const QCommandLineParser& p) : p_(p) {}

    bool is_set(const char* name) const { return p_.isSet(QLatin1String(name)); }

    // Accepts lo and hi themselves. The range check comes before the casts in read_options, so
    // those lose nothing: with --error-code 256 the program ends here instead of storing a changed
    // number.
    long long number(const char* name, long long lo, long long hi) const {
        bool ok = false;
        const long long v = p_.value(QLatin1String(name)).toLongLong(&ok);
        if (!ok || v < lo || v > hi)
            refuse(std::string("--") + name + " takes a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi));
        return v;
    }

    QString version_text() const {
        QString text = p_.value(QStringLiteral("version-text"));
        // Looks at each UTF-16 unit: 0xFF passes, 0x100 does not, so one Latin-1 byte is enough
        // for each character that is left.
        const bool latin1 =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (!latin1 || text.size() > 255)
            refuse("--version-text must be at most 255 Latin-1 characters");
        return text;
    }

    double share(const char* name) const {
        bool ok = false;
        const double v = p_.value(QLatin1String(name)).toDouble(&ok);
        // Written as a negated range so that "nan" is refused as well: both comparisons are false
        // for it, while v < 0.0 || v > 1.0 would let it through.
        if (!ok || !(v >= 0.0 && v <= 1.0))
            refuse(std::string("--") + name + " takes a share from 0 to 1");
        return v;
    }

    // Empty when the option is not given.
    std::string path(const char* name) const {
        // Tells an option that was left out from one given with an empty value: the first yields
        // an empty path, the second is refused.
        if (!is_set(name)) return {};
        std::string path = QFile::encodeName(p_.value(QLatin1String(name))).toStdString();
        if (path.empty()) refuse(std::string("--") + name + " needs a path");
        return path;
    }

  private:
    const QCommandLineParser& p_;
};

SimOptions read_options(const OptionValues& v) {
    SimOptions o;
    o.version_text = v.version_text();
    o.error_code = static_cast<int>(v.number("error-code", 0, 255));
    o.faults.silent = v.is_set("silent");
    o.faults.delay_ms = static_cast<int>(v.number("delay-ms", 0, 600000));
    o.faults.corrupt_share = v.share("corrupt");
    o.faults.split = v.is_set("split");
    o.faults.noise_start_bytes = v.is_set("noise-start-bytes");
    // Noise that may contain the start byte is still noise, so either switch turns it on.
    // noise_start_bytes has to be read before this line.
    o.faults.noise = v.is_set("noise") || o.faults.noise_start_bytes;
    o.xcode_interval_ms = static_cast<int>(v.number("xcode-interval-ms", 0, kDayMs));
    // The lower bound of 0 keeps a negative number from wrapping to a huge seed in the cast to
    // unsigned.
    o.seed = static_cast<std::uint64_t>(v.number("seed", 0, (1LL << 53)));
    o.link = v.path("link");
    o.control = v.path("control");
    // Read only when given; otherwise the field keeps its -1, which a user cannot enter because
    // the range starts at 0.
    if (v.is_set("unplug-after-ms"))
        o.unplug_after_ms = static_cast<int>(v.number("unplug-after-ms", 0, kDayMs));
    if (v.is_set("replug-after-ms")) {
        // The replug time counts from the unplug, so without an unplug it would have no starting
        // point.
        if (!v.is_set("unplug-after-ms")) refuse("--replug-after-ms needs --unplug-after-ms");
        o.replug_after_ms = static_cast<int>(v.number("replug-after-ms", 0, kDayMs));
    }
    o.line_rate = v.is_set("line-rate");
    return o;
}

}  // namespace

SimOptions parse_sim_options(const QCoreApplication& app) {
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
    // Answers --help and reports unknown options by ending the program itself, so read_options
    // only sees a command line that parsed.
    p.process(app);
    return read_options(OptionValues(p));
}
