// zk3ctl: the controller from the command line. The work is CtlRun's; this
// is its 50 ms tick, the terminal and the signals that end a long run.

#include "ctl/ctl_options.h"
#include "ctl/ctl_run.h"
#include "link/link_session.h"
#include "link/wsc32.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

int signal_pipe[2] = {-1, -1};

// Only a byte into the pipe: the event loop does the rest.
void on_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

bool catch_stop_signals() {
    if (::pipe(signal_pipe) != 0) return false;
    for (const int fd : signal_pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void write_to(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zk3ctl"));
    const CtlOptions options = parse_ctl_options(QCoreApplication::arguments());
    if (!options.error.isEmpty()) {
        write_to(stderr, QStringLiteral("zk3ctl: %1\nzk3ctl --help zeigt Befehle und Optionen.\n")
                             .arg(options.error));
        return ctl_exit::kUsage;
    }
    if (options.help || options.version) {
        QString text = options.help ? ctl_help() : ctl_version_text();
        if (!text.endsWith(u'\n')) text += u'\n';
        write_to(stdout, text);
        return ctl_exit::kDone;
    }

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool progress_shown = false;
    CtlRun::Io io;
    io.out = [](const QString& line) { write_to(stdout, line + u'\n'); };
    io.err = [&progress_shown](const QString& line) {
        write_to(stderr, (progress_shown ? QStringLiteral("\r\x1b[K") : QString()) +
                             QStringLiteral("zk3ctl: ") + line + u'\n');
        progress_shown = false;
    };
    if (terminal)
        io.progress = [&progress_shown](const QString& line) {
            write_to(stderr, QStringLiteral("\r\x1b[K") + line);
            progress_shown = !line.isEmpty();
        };

    const auto sio =
        options.port.isEmpty() ? make_serial_wsc32() : make_serial_wsc32({options.port});
    LinkSession link(*sio);
    CtlRun run(link, options, io);
    if (const auto done = run.start()) return *done;

    if (!catch_stop_signals()) {
        write_to(stderr,
                 QStringLiteral("zk3ctl: SIGINT und SIGTERM können nicht abgefangen werden.\n"));
        return ctl_exit::kUsage;
    }
    QSocketNotifier stop(signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, [&run] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        run.request_stop();
        // A second signal ends the program at once.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    });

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
    main_tick.start();
    QTimer::singleShot(0, &app, tick);
    const int code = QCoreApplication::exec();
    link.uart().uart_close();
    return code;
}
