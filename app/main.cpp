#include "app/dialogs.h"
#include "app/form_main.h"
#include "link/wsc32.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// ZK3_SNAPSHOT=<file.png>: once the connection sequence has ended (or after
// 15 s), save a picture of the window, print the connection state and quit.
// Used for the end-to-end check and the screenshot of the documentation.
void arm_snapshot(TFormMain& form, const QString& path) {
    auto* poll = new QTimer(&form);
    auto* deadline = new QTimer(&form);
    deadline->setSingleShot(true);
    auto finish = [&form, path, poll] {
        poll->stop();
        form.grab().save(path);
        std::printf("%s\n", form.connection_text().toUtf8().constData());
        std::fflush(stdout);
        QApplication::exit(form.connection_ended() ? 0 : 1);
    };
    QObject::connect(poll, &QTimer::timeout, &form, [&form, finish] {
        if (form.connection_ended()) finish();
    });
    QObject::connect(deadline, &QTimer::timeout, &form, finish);
    poll->start(100);
    deadline->start(15000);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto sio = make_serial_wsc32();
    QtDialogs dialogs(nullptr);
    TFormMain form(*sio, dialogs);
    dialogs.setParent(&form);
    const QString snapshot = qEnvironmentVariable("ZK3_SNAPSHOT");
    if (!snapshot.isEmpty()) arm_snapshot(form, snapshot);
    form.show();
    return app.exec();
}
