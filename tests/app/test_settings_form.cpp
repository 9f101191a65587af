/*
 * Opens the main window again and again on one settings file in a temporary folder and checks what
 * carries over: the test interval, check boxes, last folders, window size, splitter position and
 * port. open_window() plays a new program start, and the file is the link between two starts. Some
 * tests write that file themselves first, as raw bytes or through a short-lived Settings. Dialog
 * answers and serial devices are scripted, so they have to be set up before the click or tick that
 * uses them.
 */
#include "app/port_choice.h"
#include "app/settings.h"
#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "form_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>

#include <vector>

namespace {

// Windows one after the other on one settings file, never the user's own.
class SettingsFormTest : public FormTest {
  protected:
    // The old window goes first, while the Settings it was handed still exists. The new Settings
    // then takes in what the file holds by now, and the window gets it before FormActivate() runs.
    void open_window() {
        form.reset();
        settings.reset();
        settings = std::make_unique<Settings>(file);
        form = std::make_unique<TFormMain>(sio, dialogs, [] { return kFixedTime; });
        clock_by_ticks(*form, &clock_jump_ms);
        form->use_settings(*settings);
        form->FormActivate();
    }
    // The window belongs to the base class, whose members are destroyed after the ones declared
    // here. Without this order it would outlive its settings and the temporary folder.
    void TearDown() override {
        form.reset();
        settings.reset();
    }
    // The folder has to exist on disk: a remembered folder that is gone counts as none, as the
    // case "folder gone" below expects.
    QString folder(const char* name) {
        QDir(dir.path()).mkpath(QString::fromLatin1(name));
        return dir.filePath(QString::fromLatin1(name));
    }
    QLineEdit* interval() const { return peer(form).sensor_page()->Edit_AInt; }
    QCheckBox* box(const char* name) const {
        return form->findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    // The remembered check boxes, ticked or not, and what the panes show.
    std::vector<bool> options() const {
        // The order matters to the expected lists: three boxes, then the times flag of MemoSenden
        // and the hex flag of MemoEmpfang, which have to follow LogTimes and LogHex.
        return {box("CB_Pruefen")->isChecked(), box("LogTimes")->isChecked(),
                box("LogHex")->isChecked(), peer(form).MemoSenden()->model().show_times(),
                peer(form).MemoEmpfang()->model().show_hex()};
    }

    PortChoice* choice() const {
        return form->findChild<PortChoice*>(QStringLiteral("PortChoice"));
    }

    QTemporaryDir dir;
    // Must stay declared after dir, because members are initialised in order of declaration.
    // GoogleTest builds a new fixture for each test, so each starts in an empty folder.
    QString file = dir.filePath(QStringLiteral("zk3konfig.conf"));
    std::unique_ptr<Settings> settings;
};

TEST_F(SettingsFormTest, WhatOneWindowChangesTheNextShows) {
    open_window();
    const QString konfig = folder("konfig");
    const QString csv = folder("csv");
    form->resize(900, 700);
    fill_example_page(*peer(form).konfig_page());
    dialogs.answers = {konfig + QStringLiteral("/a.txt")};
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    interval()->setText(QStringLiteral("120"));
    dialogs.answers = {csv + QStringLiteral("/log.csv")};
    peer(form).sensor_page()->bt_ZK3_DT->click();
    peer(form).sensor_page()->bt_ZK3_DT->click();
    interval()->setText(QStringLiteral("99999"));  // refused when a test starts: not kept
    for (const char* name : {"CB_Pruefen", "LogTimes", "LogHex"}) box(name)->setChecked(true);
    // Ticked and then unticked, so the box has been changed twice and the last state is the one to
    // be kept.
    box("LogHex")->setChecked(false);
    form->close();

    // Forgets the first window's dialogs, so that asked[0] and asked[1] below are the second
    // window's.
    dialogs.asked.clear();
    open_window();
    EXPECT_EQ(interval()->text(), "120");
    EXPECT_EQ(form->size(), QSize(900, 700));
    EXPECT_EQ(options(), std::vector<bool>({true, true, false, true, false}));
    // No path is given to either dialog; only the folder it would have started in is of interest.
    dialogs.answers = {std::nullopt, std::nullopt};
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    peer(form).reception_page()->reception_test_button->click();
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].initial_dir, konfig);
    EXPECT_EQ(dialogs.asked[1].initial_dir, csv);
}

// Every case must end in the same defaults: interval 30, the built size, nothing ticked and "C:"
// as the starting folder. In the last case this holds for "ja", "1" and an invalid value alike.
TEST_F(SettingsFormTest, WithNothingRememberedTheWindowIsAsBuilt) {
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"no file", {}},
        {"corrupt file", QByteArray("[window]\ngeometry=@ByteArray(\x01\x02\n[folders\n")},
        {"folder gone", "[folders]\nkonfig=/no/such/folder\ncsv=/no/such/folder\n"},
        {"options unreadable", "[konfig]\ncheck_after_send=ja\n[log]\ntimes=1\nhex=@Invalid()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        // A null array means that no file is written at all, which is not the same as an empty
        // file.
        if (!c.file.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        open_window();
        EXPECT_EQ(interval()->text(), "30");
        EXPECT_EQ(form->size(), QSize(1098, 932));
        EXPECT_EQ(options(), std::vector<bool>(5, false));
        dialogs.asked.clear();
        dialogs.answers = {std::nullopt, std::nullopt};
        peer(form).konfig_page()->Button_LADE_KONFIG->click();
        peer(form).reception_page()->reception_test_button->click();
        ASSERT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[0].initial_dir, "C:");
        EXPECT_EQ(dialogs.asked[1].initial_dir, "C:");
    }
}

// A geometry the window cannot be used at counts as none, and is not saved again.
TEST_F(SettingsFormTest, AGeometryCutShortOrOffEveryScreenGivesTheBuiltSize) {
    struct Case {
        const char* name;
        QRect saved;
    };
    // 1000x120 fails by its height alone. The last case covers the rows -3000 to -2301, so it ends
    // far above a screen that starts at 0.
    const Case cases[] = {
        {"cut short", QRect(100, 100, 70, 89)},
        {"one dimension cut short", QRect(100, 100, 1000, 120)},
        {"off every screen", QRect(6000, 5000, 900, 700)},
        {"above every screen", QRect(200, -3000, 900, 700)},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        {
            // A plain widget supplies the bytes in Qt's own geometry format without being shown.
            // The temporary Settings is gone again before open_window() reads the file.
            QWidget probe;
            probe.setGeometry(c.saved);
            Settings(file).set_window_geometry(probe.saveGeometry());
        }
        open_window();
        EXPECT_EQ(form->size(), TFormMain::kBuiltSize);
        EXPECT_TRUE(screen.intersects(form->frameGeometry())) << form->frameGeometry();
        form.reset();
        // Restoring the stored bytes into a fresh widget shows what the next start would get: the
        // built size, no longer the unusable geometry.
        QWidget again;
        ASSERT_TRUE(again.restoreGeometry(Settings(file).window_geometry()));
        EXPECT_EQ(again.size(), TFormMain::kBuiltSize);
    }
}

// The user's drag of a splitter's handle.
void drag_down(QWidget* handle, int by) {
    const QPointF from(handle->width() / 2.0, handle->height() / 2.0);
    const QPointF to = from + QPointF(0, by);
    // The position is relative to the handle, which moves along with the drag, so the global
    // position is worked out anew for each event. sendEvent() delivers at once, so the splitter's
    // sizes can be read right after the drag.
    const auto send = [handle](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Only a height the user set is remembered: the next start fits its own screen.
TEST_F(SettingsFormTest, TheStripIsFittedAgainUnlessTheUserMovedIt) {
    // Showing the window gives the strip a height without any drag, and closing it must not store
    // that height.
    open_window();
    form->show();
    form->close();
    EXPECT_TRUE(Settings(file).splitter_state().isEmpty());
}

TEST_F(SettingsFormTest, TheSplitterStaysWhereItWasMoved) {
    open_window();
    form->show();
    QSplitter* splitter = peer(form).log_splitter();
    // Handle 1 lies between the first and the second widget; Qt keeps handle 0 hidden.
    drag_down(splitter->handle(1), 40);
    const QList<int> moved = splitter->sizes();
    // A height of 0 would mean a strip that is collapsed or not laid out, and comparing it later
    // would prove little.
    ASSERT_NE(moved[0], 0);
    form->close();

    open_window();
    form->show();
    EXPECT_EQ(peer(form).log_splitter()->sizes(), moved);
}

TEST_F(SettingsFormTest, ARememberedPortIsAskedAloneWhenItIsThereAndOtherwiseAllAre) {
    std::vector<std::shared_ptr<MemoryDevice>> devices;
    for (int i = 0; i < 4; ++i) {
        devices.push_back(sio.add_port());
        // Every port would answer, so the port that gets connected shows which one was chosen.
        // Only the last is unplugged, leaving a path that was once valid.
        answer_version(devices.back(), "ZK3 V1.07");
    }
    devices[3]->unplug();
    struct Case {
        const char* name;
        QString remembered;
        QString chosen;  // empty: "Automatisch"
        const char* connected_via;
    };
    const Case cases[] = {
        {"port there", devices[2]->info.path, devices[2]->info.path, "COM3"},
        {"port unplugged", devices[3]->info.path, {}, "COM1"},
        {"port never seen", QStringLiteral("/dev/ttyUSB7"), {}, "COM1"},
        // Yesterday's building is listed, never reached by itself.
        {"network address", QStringLiteral("socket://127.0.0.1:1"), {}, "COM1"},
        {"Automatisch", {}, {}, "COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(file).set_port(c.remembered);
        // Bytes sent in an earlier case must not count in the check that devices[0] was left
        // alone.
        for (auto& d : devices) d->from_pc.clear();
        dialogs.shown.clear();
        open_window();
        EXPECT_EQ(choice()->chosen_path(), c.chosen);
        ticks(4);
        EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
        EXPECT_EQ(peer(form).port_label()->text(), c.connected_via);
        // A remembered port that cannot be used is passed over without a message box.
        EXPECT_TRUE(dialogs.shown.empty());
        if (!c.chosen.isEmpty()) {
            EXPECT_TRUE(devices[0]->from_pc.empty()) << "only the remembered port is asked";
        }
    }

    // A port the user chooses is the next window's choice; "Automatisch" too.
    for (const QString& path : {devices[1]->info.path, QString()}) {
        const int index = choice()->findData(path);
        ASSERT_GE(index, 0);
        choice()->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it. The window is then replaced without close(), so the choice must be
        // stored by that time.
        emit choice()->activated(index);
        open_window();
        EXPECT_EQ(choice()->chosen_path(), path);
    }
}

}  // namespace
