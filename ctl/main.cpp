// zk3ctl: the controller from the command line. The work is CtlRun's; this
// is its 50 ms tick, the port's news of bytes, the terminal and the signals
// that end a long run.

#include "ctl/console_lines.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_run.h"
#include "ctl/stdin_lines.h"
#include "files/arguments.h"
#include "files/std_streams.h"
#include "link/timers.h"
#include "link/wsc32.h"
#include "session/qt_translation.h"
#include "session/stop_signals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <array>
#include <cstdio>
#include <memory>

namespace {

void write_to(FILE* stream, const QString& text) {
    std_streams::write(stream, text.toUtf8());
}

// The report draws its PDF with Qt GUI, on no screen at all; every other
// command is QtCore alone.
std::unique_ptr<QCoreApplication> make_app(int& argc, char** argv) {
    QStringList words;
    for (int i = 0; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    if (parse_ctl_options(words).command != CtlCommand::Report)
        return std::make_unique<QCoreApplication>(argc, argv);
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The program's steps, each of which may end it with an exit status.
class Program {
  public:
    Program(int& argc, char** argv) : argc_(argc), argv_(argv), app_(make_app(argc, argv)) {}

    std::optional<int> read_options();
    std::optional<int> answer_help();
    std::optional<int> start_run();
    std::optional<int> catch_signals();
    std::optional<int> read_stdin();
    int run_ticks();
    // The run's line in the results file; the exit status.
    int record(int exit_code) { return run_ ? run_->write_results(exit_code) : exit_code; }

  private:
    void end_with(std::optional<int> done);

    int& argc_;
    char** argv_;
    std::unique_ptr<QCoreApplication> app_;
    CtlOptions options_;
    std::unique_ptr<ConsoleLines> console_;
    std::unique_ptr<Wsc32> sio_;
    std::unique_ptr<CtlRun> run_;
    QTimer main_tick_;
};

std::optional<int> Program::read_options() {
    QCoreApplication::setApplicationName(QStringLiteral("zk3ctl"));
    // The option parser's own messages in German, as in the window.
    install_german_qt_translation(*app_);
    options_ = parse_ctl_options(QCoreApplication::arguments());
    static const QStringList texts{QStringLiteral("--site"),       QStringLiteral("--unit"),
                                   QStringLiteral("--technician"), QStringLiteral("--note"),
                                   QStringLiteral("--customer"),   QStringLiteral("--order")};
    if (const auto refused = argument_refusal(argc_, argv_, texts)) options_.error = *refused;
    if (options_.error.isEmpty()) return std::nullopt;
    write_to(stderr, QStringLiteral("zk3ctl: %1\nzk3ctl --help zeigt Befehle und Optionen.\n")
                         .arg(reason_line(CtlReason::Usage, options_.error)));
    if (options_.json)
        write_to(stdout, ctl_error_json(options_.error, CtlReason::Usage, options_) + u'\n');
    return ctl_exit::kUsage;
}

std::optional<int> Program::answer_help() {
    if (!options_.help && !options_.version) return std::nullopt;
    QString text = options_.help ? ctl_help() : ctl_version_text();
    if (!text.endsWith(u'\n')) text += u'\n';
    write_to(stdout, text);
    return ctl_exit::kDone;
}

std::optional<int> Program::start_run() {
    console_ = std::make_unique<ConsoleLines>([](const QString& text) { write_to(stdout, text); },
                                              [](const QString& text) { write_to(stderr, text); },
                                              stderr_is_terminal(), stdout_is_terminal());
    ConsoleLines& console = *console_;
    CtlRun::Io io;
    io.out = [&console](const QString& line) { console.out(line); };
    io.err = [&console](const QString& line) { console.err(line); };
    if (console.draws_progress())
        io.progress = [&console](const QString& line) { console.progress(line); };
    sio_ = options_.port.isEmpty() ? make_serial_wsc32() : make_serial_wsc32({options_.port});
    run_ = std::make_unique<CtlRun>(*sio_, options_, io);
    return run_->start();
}

std::optional<int> Program::catch_signals() {
    if (catch_stop_signals(app_.get(), [this] { run_->request_stop(); })) return std::nullopt;
    const QString message = QStringLiteral("SIGINT und SIGTERM können nicht abgefangen werden.");
    console_->err(reason_line(CtlReason::Usage, message));
    if (options_.json) console_->out(ctl_error_json(message, CtlReason::Usage, options_));
    return ctl_exit::kUsage;
}

// sensor-check: Enter skips the step under way.
std::optional<int> Program::read_stdin() {
    if (options_.command == CtlCommand::SensorCheck)
        read_stdin_lines(app_.get(), [this](const QString& line) { run_->input_line(line); });
    return std::nullopt;
}

void Program::end_with(std::optional<int> done) {
    if (!done) return;
    main_tick_.stop();
    QCoreApplication::exit(*done);
}

int Program::run_ticks() {
    main_tick_.setInterval(kTickMs);
    main_tick_.setTimerType(Qt::PreciseTimer);
    const auto tick = [this] { end_with(run_->tick()); };
    QObject::connect(&main_tick_, &QTimer::timeout, app_.get(), tick);
    // Posted, so that the frames are never taken inside a tick or a hook.
    sio_->on_line_event([this] {
        QMetaObject::invokeMethod(
            app_.get(), [this] { end_with(run_->take_frames()); }, Qt::QueuedConnection);
    });
    main_tick_.start();
    QTimer::singleShot(0, app_.get(), tick);
    const int code = QCoreApplication::exec();
    run_->session().link().close_port();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Program program(argc, argv);
    using Step = std::optional<int> (Program::*)();
    static constexpr std::array<Step, 5> steps = {
        &Program::read_options,  &Program::answer_help, &Program::start_run,
        &Program::catch_signals, &Program::read_stdin,
    };
    // A result that could not be written is a failure, whatever the command said.
    for (const Step step : steps)
        if (const auto done = (program.*step)())
            return std_streams::finish("zk3ctl", program.record(*done));
    return std_streams::finish("zk3ctl", program.record(program.run_ticks()));
}
