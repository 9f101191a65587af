#pragma once
// The command line of zk3ctl: global options, one command and its own.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the program's exit status says.
namespace ctl_exit {
constexpr int kDone = 0;
constexpr int kDisagreed = 1;     // differences, NAK or BUSY
constexpr int kUsage = 2;         // a bad command line
constexpr int kNoController = 3;  // none found, no answer, the line lost
constexpr int kFile = 4;          // a file that cannot be read or written
}  // namespace ctl_exit

enum class CtlCommand {
    Ports,
    Version,
    ErrorMemory,
    Status,
    ReadKonfig,
    SendKonfig,
    Compare,
    SensorTest,
    ReceptionTest,
    Monitor,
    Batch,
    Analyze,      // a past run's CSV file; needs no controller
    History,      // lists the history of configurations; needs no controller
    SensorCheck,  // the guided sensor check, step by step
    Report,       // the service report as PDF and JSON
};

struct CtlOptions {
    bool help = false;
    bool version = false;
    QString port;     // the only device to ask; empty: the search over the port table
    QString trace;    // the trace file; empty: none
    QString history;  // --history: the folder of the history of configurations; empty: none
    bool json = false;
    bool force = false;   // an existing file is replaced
    bool append = false;  // a test's CSV log is appended to
    bool verify = false;
    CtlCommand command = CtlCommand::Ports;
    QString file;  // FILE of the configuration commands, --csv of the tests, --out of report
    int interval_seconds = 30;
    std::optional<std::uint64_t> duration_seconds;
    std::optional<int> timeout_ms;  // the wait for each answer; none: as the window waits
    int retries = 0;                // requests asked again after a lost or broken answer
    QString error;                  // why the line cannot be used; empty when it can
    // report: --technician, --site, --note, --customer, --order
    QString technician;
    QString site;
    QString note;
    QString customer;
    QString order;
    // A station's run: the unit's identity, the results file, the wait for a lost line.
    QString unit;
    QString results;
    int wait_seconds = 0;
    QString command_text;  // the command and its file as given, for the results record

    bool runs() const { return error.isEmpty() && !help && !version; }
};

// One command of a batch file, with its line.
struct BatchLine {
    int number = 0;
    QString text;
    CtlOptions options;
};

// The commands of a batch file, one a line, as they would follow "zk3ctl";
// blank lines and lines that begin with # are skipped. Only the commands that
// end on their own go into a batch, and the options that hold for the whole
// batch stand before it. The first bad line gives the error, naming it.
// A line longer than kMaxBatchLine is refused by its number alone.
constexpr int kMaxBatchLine = 4096;
std::vector<BatchLine> parse_batch(const QString& text, QString* error);

// arguments[0] is the program.
CtlOptions parse_ctl_options(const QStringList& arguments);

// The longest run: a hundred years, far from the millisecond clock's end.
constexpr std::uint64_t kMaxDurationSeconds = 36500ULL * 86400;
// "90", "90s", "15m", "8h", "2d" and sums of them ("1h30m"), each unit once and
// the larger first, at most kMaxDurationSeconds; nothing when it is none.
std::optional<std::uint64_t> parse_duration(const QString& text);

// The --timeout in ticks, rounded up.
int timeout_ticks(int timeout_ms);

QString ctl_help();
// "zk3ctl 1.0" and the Qt version, one per line.
QString ctl_version_text();
