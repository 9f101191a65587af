// zk3ctl: the controller from the command line. The work is CtlRun's; this
// is its 50 ms tick, the port's news of bytes, the terminal and the signals
// that end a long run.

#include "ctl/console_lines.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_run.h"
#include "ctl/stdin_lines.h"
#include "files/arguments.h"
#include "files/std_streams.h"
#include "link/link_session.h"
#include "link/qt_translation.h"
#include "link/stop_signals.h"
#include "link/wsc32.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void write_to(FILE* stream, const QString& text) {
    std_streams::write(stream, text.toUtf8());
}

// A result that could not be written is a failure, whatever the command said.
int ended(int status) {
    return std_streams::finish("zk3ctl", status);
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

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> application = make_app(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("zk3ctl"));
    // The option parser's own messages in the system's language, as in the window.
    install_qt_translation(app, QLocale::system());
    CtlOptions options = parse_ctl_options(QCoreApplication::arguments());
    if (const auto refused = argument_refusal(argc, argv)) options.error = *refused;
    if (!options.error.isEmpty()) {
        write_to(stderr, QStringLiteral("zk3ctl: %1\nzk3ctl --help zeigt Befehle und Optionen.\n")
                             .arg(options.error));
        if (options.json) write_to(stdout, ctl_error_json(options.error, ctl_exit::kUsage) + u'\n');
        return ended(ctl_exit::kUsage);
    }
    if (options.help || options.version) {
        QString text = options.help ? ctl_help() : ctl_version_text();
        if (!text.endsWith(u'\n')) text += u'\n';
        write_to(stdout, text);
        return ended(ctl_exit::kDone);
    }

    ConsoleLines console([](const QString& text) { write_to(stdout, text); },
                         [](const QString& text) { write_to(stderr, text); }, stderr_is_terminal(),
                         stdout_is_terminal());
    CtlRun::Io io;
    io.out = [&console](const QString& line) { console.out(line); };
    io.err = [&console](const QString& line) { console.err(line); };
    if (console.draws_progress())
        io.progress = [&console](const QString& line) { console.progress(line); };

    const auto sio =
        options.port.isEmpty() ? make_serial_wsc32() : make_serial_wsc32({options.port});
    LinkSession link(*sio);
    CtlRun run(link, options, io);
    if (const auto done = run.start()) return ended(*done);

    if (!catch_stop_signals(&app, [&run] { run.request_stop(); })) {
        const QString message =
            QStringLiteral("SIGINT und SIGTERM können nicht abgefangen werden.");
        console.err(message);
        if (options.json) console.out(ctl_error_json(message, ctl_exit::kUsage));
        return ended(ctl_exit::kUsage);
    }

    // sensor-check: Enter skips the step under way.
    if (options.command == CtlCommand::SensorCheck)
        read_stdin_lines(&app, [&run](const QString& line) { run.input_line(line); });

    QTimer main_tick;
    main_tick.setInterval(50);
    main_tick.setTimerType(Qt::PreciseTimer);
    const auto tick = [&] {
        if (const auto done = run.tick()) {
            main_tick.stop();
            QCoreApplication::exit(*done);
        }
    };
    QObject::connect(&main_tick, &QTimer::timeout, &app, tick);
    const auto take = [&] {
        if (const auto done = run.take_frames()) {
            main_tick.stop();
            QCoreApplication::exit(*done);
        }
    };
    // Posted, so that the frames are never taken inside a tick or a hook.
    sio->on_line_event([&] { QMetaObject::invokeMethod(&app, take, Qt::QueuedConnection); });
    main_tick.start();
    QTimer::singleShot(0, &app, tick);
    const int code = QCoreApplication::exec();
    link.close_port();
    return ended(code);
}
