/*
 * Starts the program: reads the command line, chooses between a console answer and the main
 * window, wires the window up and runs the event loop. The command line is read once before any
 * application object exists, because it decides which kind to create, and again afterwards. Port,
 * settings, dialogs, trace and snapshot are set up before the loop starts. An unusable trace file
 * ends the program with status 2 before the window is shown.
 */
#include "app/command_line.h"
#include "app/console.h"
#include "app/dialogs.h"
#include "app/form_main.h"
#include "app/settings.h"
#include "files/arguments.h"
#include "files/file_errors.h"
#include "files/file_io.h"
#include "files/frame_trace.h"
#include "files/std_streams.h"
#include "files/text_file.h"
#include "link/wsc32.h"
#include "session/qt_translation.h"
#include "session/stop_signals.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// --snapshot / ZK3_SNAPSHOT: once the connection sequence has ended (or after
// 15 s), save a picture of the window, print the connection state and quit:
// 0 connected, 1 no controller, 4 the picture could not be written. Used for
// the end-to-end check and the screenshot of the documentation.
void arm_snapshot(TFormMain& form, const QString& path) {
    // Both timers are children of the form and end with it. Whichever fires first with a result
    // calls finish.
    auto* poll = new QTimer(&form);
    auto* deadline = new QTimer(&form);
    deadline->setSingleShot(true);
    auto finish = [&form, path, poll] {
        poll->stop();
        bool saved = false;
        try {
            // An EInOutError leaves saved false, so a refused path is reported like a failed save.
            refuse_all_but_a_file(path);
            saved = form.grab().save(path);
        } catch (const EInOutError&) {
        }
        // The state is printed even if the picture failed; the exit status then is 4, whatever the
        // connection.
        std_streams::write(stdout, (form.connection_text() + u'\n').toUtf8());
        if (!saved)
            std_streams::write(
                stderr, QStringLiteral(
                            "zk3konfig: --snapshot %1: Das Bild konnte nicht gespeichert werden.\n")
                            .arg(path)
                            .toLocal8Bit());
        QApplication::exit(!saved ? 4 : form.connected() ? 0 : 1);
    };
    QObject::connect(poll, &QTimer::timeout, &form, [&form, finish] {
        if (form.connection_ended()) finish();
    });
    QObject::connect(deadline, &QTimer::timeout, &form, finish);
    poll->start(100);
    deadline->start(15000);
}

// The option takes precedence over the environment variable; with neither the result is empty and
// no snapshot is taken.
QString snapshot_file(const CommandLine& line) {
    return line.snapshot.isEmpty() ? qEnvironmentVariable("ZK3_SNAPSHOT") : line.snapshot;
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version and a bad line need no display.
    CommandLine raw_line = parse_command_line(raw_arguments(argc, argv));
    const std::optional<QString> refused = argument_refusal(argc, argv);
    if (refused) raw_line.error = *refused;
    const bool window = raw_line.runs_window();
    // Without a window the answer is text, and a snapshot run prints the connection state, so both
    // want the console the program was started from.
    if (!window || !raw_line.snapshot.isEmpty()) attach_parent_console();
    // QApplication needs a display, QCoreApplication does not.
    const std::unique_ptr<QCoreApplication> app =
        window ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZK3"));
    QCoreApplication::setApplicationName(QStringLiteral("zk3konfig"));
    install_german_qt_translation(*app);
    // Qt takes the options it knows itself out of the arguments when the application object is
    // built, so this second reading sees the rest.
    const CommandLine line = parse_command_line(QCoreApplication::arguments());
    // A refusal was entered in raw_line alone, so that one has to be answered.
    if (!window) return answer_without_window(refused ? raw_line : line);

    // The form takes port and dialogs by reference. They are declared before it and so are
    // destroyed after it.
    const auto sio = line.port.isEmpty() ? make_serial_wsc32() : make_serial_wsc32({line.port});
    Settings settings;
    QtDialogs dialogs(nullptr);
    TFormMain form(*sio, dialogs);
    form.rest_when_idle(true);
    // The form needs the dialogs to be built, and they need the form as parent, so the parent
    // follows here.
    dialogs.setParent(&form);
    form.use_settings(settings);
    if (!line.trace_file.isEmpty()) {
        // The picture is saved at the end of the run and would go to the very file the trace is
        // written to. This is checked before the trace is opened.
        if (!snapshot_file(line).isEmpty() &&
            file_io::same_file(line.trace_file, snapshot_file(line))) {
            std_streams::write(stderr,
                               QStringLiteral("zk3konfig: --trace %1: Das ist dieselbe Datei "
                                              "wie das Bild; die Trace-Datei braucht eine "
                                              "eigene.\n")
                                   .arg(line.trace_file)
                                   .toLocal8Bit());
            return std_streams::finish("zk3konfig", 2);
        }
        try {
            form.set_trace(std::make_unique<FrameTrace>(line.trace_file));
        } catch (const EInOutError& e) {
            std_streams::write(stderr, QStringLiteral("zk3konfig: --trace %1: %2\n")
                                           .arg(line.trace_file, e.message())
                                           .toLocal8Bit());
            return std_streams::finish("zk3konfig", 2);
        }
    }
    const QString snapshot = snapshot_file(line);
    // This just starts the timers; they fire once exec() runs below.
    if (!snapshot.isEmpty()) arm_snapshot(form, snapshot);
    // Ended from outside as by closing the window: port released, settings
    // written, exit status 0.
    catch_stop_signals(&form, [&form] { form.end_now(); });
    // Pages count from 1 on the command line and from 0 in the tab widget, so page 3 is index 2.
    // Zero leaves the current page.
    if (line.snapshot_page > 0)
        form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
            ->setCurrentIndex(line.snapshot_page - 1);
    form.show();
    return std_streams::finish("zk3konfig", QCoreApplication::exec());
}
