// A picture of the window "Verlauf…": at a site, the controller's
// configuration read back, a changed one saved to a file and sent, and an
// entry a full disk cut off; the dialog with the read-back chosen.
// Usage: zk3_history_shot <picture.png>

#include "config/konfig_build.h"
#include "config/ui/konfig_history_dialog.h"
#include "files/konfig_file.h"
#include "files/konfig_history.h"
#include "files/text_file.h"
#include "session/qt_translation.h"
#include "support/form_peer.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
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
    // Comes before the window is built, since widgets usually fetch their texts when they are
    // created. The fixed locale keeps the picture independent of the machine's language.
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
        // The block around the window destroys it before the model is detached from the port.
        TFormMain window(sio, dialogs);
        window.show();
        window.FormActivate();
        // Drives the window by hand, 50 ms of model time per tick: run(10) is half a second.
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
        const QString history = QDir(folder.path()).filePath(QStringLiteral("Verlauf"));
        // Set before the configuration is fetched, so that the read-back is kept in the temporary
        // folder, under the site named next.
        konfig.use_history(KonfigHistory(history));
        peer.session().set_site(QStringLiteral("Rathaus Süd, Marktplatz 1"));
        page.bt_get_KonfigZK3->click();
        run(10);
        // Changed after the read-back, so that the file saved below differs from what the
        // controller sent.
        page.SW_xx[0]->setText(QStringLiteral("61"));
        page.VZ_Wind->setText(QStringLiteral("9"));
        const QString file = QDir(folder.path()).filePath(QStringLiteral("rathaus_sued.txt"));
        konfig_block_t block{};
        if (build_konfig_block(peer.session().model().values(), block)) return EXIT_FAILURE;
        save_konfig_file(file, block);
        konfig.load_konfig_path(file);
        page.bt_konfig_senden->click();
        run(30);
        // An entry a full disk cut off after it was named.
        const std::vector<KonfigHistoryEntry> kept = konfig.history().list();
        // Named 40 s after the entry at the front and given the next sequence number below, so it
        // counts as the newest. front() needs the steps above to have left at least one entry.
        const QString cut = QDir(history).filePath(KonfigHistory::file_name(
            true, peer.session().version(), kept.front().when.addSecs(40)));
        // The entry has its name and its note but no content at all.
        write_file_bytes(cut, {});
        write_file_bytes(KonfigHistory::note_path(cut),
                         KonfigHistory::note_bytes(
                             {kept.front().note.sequence + 1, peer.session().site(), {}, {}}));
        page.open_history->click();
        KonfigHistoryDialog* dialog = konfig.history_dialog();
        // Rows count from 0: the cut entry, the one sent, then the read-back.
        dialog->list->setCurrentRow(2);
        QApplication::processEvents();
        // status stays EXIT_FAILURE unless the picture was really written, for example when the
        // path's folder does not exist.
        if (dialog->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::printf("%s\n", argv[1]);
            status = EXIT_SUCCESS;
        }
    }
    detach_model(model, device);
    return status;
}
