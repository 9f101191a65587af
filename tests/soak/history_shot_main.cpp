// A picture of the window "Verlauf…": the controller's configuration read
// back, a changed one sent, the dialog with the read-back chosen.
// Usage: zk3_history_shot <picture.png>

#include "config/ui/konfig_history_dialog.h"
#include "session/qt_translation.h"
#include "support/form_peer.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    install_qt_translation(app, QLocale(QLocale::German, QLocale::Germany));
    if (argc < 2) {
        std::fprintf(stderr, "usage: zk3_history_shot <picture.png>\n");
        return 2;
    }
    QTemporaryDir folder;
    MemoryWsc32 sio;
    ScriptedDialogs dialogs;
    ControllerModel model(7);
    const auto device = sio.add_port();
    attach_model(model, device);
    int status = EXIT_FAILURE;
    {
        TFormMain window(sio, dialogs);
        window.show();
        window.FormActivate();
        const auto run = [&](int ticks) {
            for (int i = 0; i < ticks; ++i) {
                window.tick();
                model.advance(50);
                QApplication::processEvents();
            }
        };
        run(10);
        TFormMainTestPeer peer(window);
        KonfigControl& konfig = peer.konfig();
        KonfigPage& page = *peer.konfig_page();
        konfig.use_history(KonfigHistory(folder.path()));
        page.bt_get_KonfigZK3->click();
        run(10);
        page.SW_xx[0]->setText(QStringLiteral("61"));
        page.VZ_Wind->setText(QStringLiteral("9"));
        page.bt_konfig_senden->click();
        run(30);
        page.open_history->click();
        KonfigHistoryDialog* dialog = konfig.history_dialog();
        dialog->list->setCurrentRow(1);
        QApplication::processEvents();
        if (dialog->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::printf("%s\n", argv[1]);
            status = EXIT_SUCCESS;
        }
    }
    detach_model(model, device);
    return status;
}
