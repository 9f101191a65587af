// zk3sim: the controller model on a pseudo-terminal. Prints the path of the
// line's far end as its first line, then serves until SIGINT or SIGTERM. It
// can pull its line and plug in a new one, to play an adapter taken out.

#include "sim/control_fifo.h"
#include "sim/sim_bench.h"
#include "sim/sim_line.h"
#include "sim/sim_options.h"

#include <QCoreApplication>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// The program's steps, each of which may end it with an exit status.
class Program {
  public:
    Program(int& argc, char** argv) : app_(argc, argv) {}

    std::optional<int> read_options();
    std::optional<int> open_control();
    std::optional<int> open_line();
    int serve();

  private:
    QCoreApplication app_;
    SimOptions options_;
    ControlFifo control_;
    SimLine line_;
};

std::optional<int> Program::read_options() {
    QCoreApplication::setApplicationName(QStringLiteral("zk3sim"));
    options_ = parse_sim_options(app_);
    if (!options_.link.empty()) check_link_path(options_.link);
    return std::nullopt;
}

std::optional<int> Program::open_control() {
    if (options_.control.empty()) return std::nullopt;
    const std::string refused = control_.open(options_.control);
    if (refused.empty()) return std::nullopt;
    std::fprintf(stderr, "zk3sim: --control %s\n", refused.c_str());
    return 2;
}

std::optional<int> Program::open_line() {
    line_.open_new();
    if (!options_.link.empty()) point_link(options_.link, line_.path);
    install_stop_signals();
    return std::nullopt;
}

// Until SIGINT or SIGTERM; then the counts, and the line and its link go.
int Program::serve() {
    SimBench bench(options_, control_, line_);
    bench.serve();
    report_counters(bench.counters());
    std::fprintf(stderr, "zk3sim: stopped\n");
    line_.close_both();
    if (!options_.link.empty()) unlink(options_.link.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Program program(argc, argv);
    using Step = std::optional<int> (Program::*)();
    static constexpr std::array<Step, 3> steps = {
        &Program::read_options,
        &Program::open_control,
        &Program::open_line,
    };
    for (const Step step : steps)
        if (const auto done = (program.*step)()) return *done;
    return program.serve();
}
