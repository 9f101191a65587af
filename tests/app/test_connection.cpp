/*
 * Drives the main window against in-memory ports and reads the outcome from its labels, lamps, log
 * panes and scripted boxes. The first tests walk the port search through success, silence, a busy
 * port and failure. Those in the middle mostly use open_line, which stops the search so that its
 * requests do not mix with the test's own bytes. The last ones start connected to the controller
 * model and watch when the main timer may rest. Ticks are mostly called by hand, which makes their
 * counts exact; the final test lets the window's own timer run.
 */
#include "app/lamp.h"
#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "form_fixture.h"
#include "support/captions.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QColor kLime(0x00, 0xFF, 0x00);
const QString kNoConnection = QStringLiteral(
    "Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte erneut versuchen.");

TEST_F(FormTest, WindowHasItsCaptionSizeAndDesignState) {
    // No tick follows, so the checks see the window as it stands before the search has touched a
    // port.
    start();
    EXPECT_EQ(form->windowTitle(), "ZK3 Konfig 1V0");
    EXPECT_EQ(form->size(), QSize(1098, 932));
    EXPECT_EQ(peer(form).connection_label()->text(), "");
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(Qt::red));
    EXPECT_EQ(peer(form).port_label()->text(), "COMx");
    EXPECT_EQ(peer(form).activity_label()->text(), "RS232");
    EXPECT_EQ(shown_caption(peer(form).connect_button()), "Connect to ZK3");
    EXPECT_EQ(shown_caption(peer(form).quit_button()), "Beenden");
    EXPECT_TRUE(peer(form).main_timer()->isActive());
    EXPECT_EQ(peer(form).main_timer()->interval(), 50);
    const QStringList tabs{"Sensorstatus", "ZK3 Konfiguration", "Dauertest Empfang"};
    // Stops the test on a wrong count, as the loop below reads exactly three tabs.
    ASSERT_EQ(peer(form).pages()->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(peer(form).pages()->tabText(i), tabs[i]);
}

TEST_F(FormTest, ConnectsOnTheThirdPortAfterTwoSilentOnes) {
    sio.add_port();
    sio.add_port();
    answer_version(sio.add_port(), "ZK3 V1.07");
    start();
    ticks(7);  // requests on COM1, COM2, COM3 at ticks 2, 4, 6; the answer arrives in tick 7
    EXPECT_EQ(empfang(), QStringList({"Connection via COM1 failed!", "Connection via COM2 failed!",
                                      "Programmversion-Telegramm empfangen: ZK3 V1.07"}));
    EXPECT_EQ(peer(form).connection_label()->text(), "Connecting...");
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(Qt::yellow));
    ticks(1);
    // The earlier lines are gone: connecting empties the pane before it writes this one.
    EXPECT_EQ(empfang(), QStringList({"ZK3 Connected via COM3"}));
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(peer(form).connection_label()->palette().color(QPalette::Window), kLime);
    EXPECT_EQ(peer(form).connection_lamp()->fill(), kLime);
    EXPECT_EQ(peer(form).port_label()->text(), "COM3");
    EXPECT_TRUE(peer(form).connection().done());
    // A port that failed is closed again before the next is tried, so only the connected one may
    // be open.
    EXPECT_TRUE(sio.ports[2]->is_open);
    EXPECT_FALSE(sio.ports[0]->is_open);
    EXPECT_FALSE(sio.ports[1]->is_open);
    // Connected: further ticks leave everything as it is.
    ticks(20);
    EXPECT_EQ(empfang(), QStringList({"ZK3 Connected via COM3"}));
    // The port has received exactly one version request, so neither the search nor the 20 ticks
    // after it sent anything more.
    EXPECT_EQ(sio.ports[2]->from_pc, kVersionRequest);
}

TEST_F(FormTest, VersionTextsThatDoNotMatchNeverConnect) {
    // One text is too short, one has the wrong case, one the wrong digit and one is empty. The
    // match is thus exact on the first three characters.
    for (const char* text : {"ZK", "zk3 V1.07", "ZK4", ""}) {
        SCOPED_TRACE(text);
        // Each text gets its own port list and a new window; old boxes are dropped too, or the
        // single expected message would not match from the second text on.
        sio.ports.clear();
        dialogs.shown.clear();
        answer_version(sio.add_port(), text);
        start();
        ticks(4);
        // value(1) gives an empty string when the pane has fewer lines, so a missing entry fails
        // the check instead of reading out of range.
        EXPECT_EQ(empfang().value(1), "Connection via COM1 failed!");
        // The identifier is kept even though it did not match, cut to three characters: "zk3
        // V1.07" leaves "zk3", and "ZK" stays "ZK".
        EXPECT_EQ(peer(form).connection().device_kennung(), QString::fromLatin1(text).left(3));
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{kNoConnection});
        EXPECT_EQ(peer(form).port_label()->text(), "Fail!");
    }
}

TEST_F(FormTest, NoPortAtAllFailsAndButton2StartsAgainFromCom1) {
    start();
    // The first port is tried in tick 2, so with no port the search already ends there.
    ticks(2);
    EXPECT_TRUE(peer(form).connection().ports_exhausted());
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kNoConnection});
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(Qt::red));
    EXPECT_EQ(peer(form).connection_label()->text(), "");
    EXPECT_EQ(peer(form).port_label()->text(), "Fail!");
    ticks(10);  // failed: nothing more happens
    // Still the one box from before: a failed search does not repeat its message with further
    // ticks.
    EXPECT_EQ(dialogs.messages().size(), 1u);

    answer_version(sio.add_port(), "ZK3 V1.07");
    peer(form).connect_button()->click();
    // Port numbers count from 0, so this is COM1.
    EXPECT_EQ(peer(form).uart().port_nr, 0);
    // Request in tick 2, answer in tick 3, connected in tick 4.
    ticks(4);
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(peer(form).port_label()->text(), "COM1");
}

// A port that another program has open is said in the connection column and
// the status bar, beside the search's own texts.
TEST_F(FormTest, APortInUseByAnotherProgramIsSaid) {
    const QString in_use =
        QStringLiteral("Der Port COM1 (memory/0) wird von einem anderen Programm benutzt.");
    // The port exists but cannot be opened, unlike the silent ports above, which open and then
    // give no answer.
    sio.add_port()->in_use = true;
    start();
    auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LinkStatus"));
    ASSERT_NE(bar, nullptr);
    ticks(2);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kNoConnection});
    EXPECT_EQ(peer(form).port_label()->text(), "Fail!");
    EXPECT_EQ(peer(form).port_in_use()->text(), in_use);
    EXPECT_FALSE(peer(form).port_in_use()->isHidden());
    EXPECT_EQ(bar->currentMessage(), in_use);

    // Another port answers: connected there, the busy one still said.
    answer_version(sio.add_port(), "ZK3 V1.07");
    peer(form).connect_button()->click();
    EXPECT_TRUE(peer(form).port_in_use()->isHidden()) << "a new search says it anew";
    // The busy COM1 costs no ticks: COM2 is connected after four, as if it were the first port. A
    // silent COM1 would take two more.
    ticks(4);
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(peer(form).port_label()->text(), "COM2");
    EXPECT_EQ(peer(form).port_in_use()->text(), in_use);

    // COM1 can be opened again but still does not answer, so the search waits for it and needs six
    // ticks to reach COM2. The notice must not come back.
    sio.ports[0]->in_use = false;
    peer(form).connect_button()->click();
    ticks(6);
    EXPECT_TRUE(peer(form).port_in_use()->isHidden());
    EXPECT_EQ(peer(form).port_label()->text(), "COM2");
}

TEST_F(FormTest, Button2RestartsFromCom1WhileConnected) {
    sio.add_port();
    answer_version(sio.add_port(), "ZK3 V1.07");
    start();
    // COM1 is asked in tick 2 and given up in tick 4, when COM2 is asked; its answer comes in tick
    // 5 and the connection in tick 6.
    ticks(6);
    ASSERT_EQ(peer(form).port_label()->text(), "COM2");
    peer(form).connect_button()->click();
    // Checked before any tick: the click itself closes the port, forgets the identifier and
    // empties the pane.
    EXPECT_FALSE(sio.ports[1]->is_open);
    EXPECT_TRUE(peer(form).connection().device_kennung().isEmpty());
    EXPECT_TRUE(empfang().isEmpty());
    ticks(6);
    EXPECT_EQ(empfang(), QStringList({"ZK3 Connected via COM2"}));
}

TEST_F(FormTest, OpeningFailureAfterAProbeEndsTheProgram) {
    auto device = sio.add_port();
    device->opens_left = 1;  // the probe opens, the proper opening does not
    start();
    // Shown first, so that the check for a hidden window below proves that it was closed.
    form->show();
    ticks(2);
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{QStringLiteral(
                  "Der Comport konnte nicht geöffnet werden!! Fehler! Das Programm wird beendet")});
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(peer(form).main_timer()->isActive());
    // The failure comes before the version request, so nothing may have been written to the
    // device.
    EXPECT_TRUE(device->from_pc.empty());
}

TEST_F(FormTest, RequestButtonsWriteTheirFrameAndLogLine) {
    start();
    // Built after start because the rows hold pointers to the window's buttons.
    struct Case {
        QPushButton* button;
        std::vector<std::uint8_t> bytes;
        const char* line;
    } cases[] = {
        {peer(form).sensor_page()->bt_get_prg_version,
         {0xA5, 0x81, 0x00, 0x35, 0xA6},
         "Sende Get Programmversion"},
        {peer(form).sensor_page()->error_memory_button,
         {0xA5, 0x82, 0x00, 0x60, 0xF5},
         "Sende Get Fehlerspeicher"},
        {peer(form).sensor_page()->Bt_get_sensordaten,
         {0xA5, 0x98, 0x00, 0x8C, 0x4D},
         "Sende Get Sensorstatus"},
        {peer(form).konfig_page()->bt_get_KonfigZK3,
         {0xA5, 0x97, 0x00, 0x9C, 0x73},
         "Sende Get Konfig ZK3"},
    };
    auto device = open_line();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Emptied for each button, so the comparison covers only the bytes and the log line of
        // this click.
        device->from_pc.clear();
        peer(form).MemoSenden()->clear();
        peer(form).sensor_page()->Edit_prg_version->setText("alt");
        peer(form).sensor_page()->error_memory_edit->setText("alt");
        c.button->click();
        EXPECT_EQ(device->from_pc, c.bytes);
        EXPECT_EQ(senden(), QStringList({c.line}));
    }
    // Both fields were last set to "alt" in the loop. After their requests they must be empty, so
    // that an old answer does not stand there while a new one is awaited.
    peer(form).sensor_page()->bt_get_prg_version->click();
    EXPECT_EQ(peer(form).sensor_page()->Edit_prg_version->text(), "");
    peer(form).sensor_page()->error_memory_button->click();
    EXPECT_EQ(peer(form).sensor_page()->error_memory_edit->text(), "");
}

TEST_F(FormTest, ShortRepliesGiveTheirLogLines) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        QStringList lines;
        // A null pointer means that the row does not check the error field; an empty list of lines
        // means that the frame must log nothing.
        const char* edit1;
    } cases[] = {
        {frame(1), {"NAK-Telegramm empfangen."}, nullptr},
        {frame(2), {"ACK-Telegramm empfangen."}, nullptr},
        {frame(3), {"BUSY-Telegramm empfangen."}, nullptr},
        {frame(16), {"tele_send_ready empfangen "}, nullptr},
        {frame(4), {}, nullptr},
        {frame(17, {0x80, 0x1F, 1, 2, 3}), {}, nullptr},
        {frame(5, latin1("ZK3 V1.07")),
         {"Programmversion-Telegramm empfangen: ZK3 V1.07"},
         nullptr},
        {frame(6, {0}),
         {"Fehlermeldung-Telegramm empfangen: Code =   0", "Kein Fehler"},
         "Kein Fehler"},
        {frame(6, {1}),
         {"Fehlermeldung-Telegramm empfangen: Code =   1", "Flash Fehler"},
         "Flash Fehler"},
        {frame(6, {2}),
         {"Fehlermeldung-Telegramm empfangen: Code =   2", "Windfahnen Fehler"},
         "Windfahnen Fehler"},
        {frame(6, {7}),
         {"Fehlermeldung-Telegramm empfangen: Code =   7",
          "Fehlermeldung-Telegramm empfangen: Code =   7"},
         "Fehlermeldung-Telegramm empfangen: Code =   7"},
        {frame(6, {255}),
         {"Fehlermeldung-Telegramm empfangen: Code = 255",
          "Fehlermeldung-Telegramm empfangen: Code = 255"},
         "Fehlermeldung-Telegramm empfangen: Code = 255"},
    };
    start();
    auto device = open_line();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        // Emptied before each frame, because the expected lines are the whole content of the pane.
        // The rows for the error codes show its format: the number is padded to three places, and
        // a code without a text of its own repeats the first line, as 7 and 255 do.
        peer(form).MemoEmpfang()->clear();
        device->send_to_pc(c.bytes);
        ticks(1);
        EXPECT_EQ(empfang(), c.lines);
        if (c.edit1) {
            EXPECT_EQ(peer(form).sensor_page()->error_memory_edit->text(), c.edit1);
        }
    }
    // Set by the version frame in the middle of the table; the error frames after it must leave it
    // alone.
    EXPECT_EQ(peer(form).sensor_page()->Edit_prg_version->text(), "ZK3 V1.07");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FormTest, ReceiveLampLightsForTenTicksAfterTheLastByte) {
    start();
    auto device = open_line();
    // An idle tick first, to see the lamp dark before any byte has come.
    ticks(1);
    EXPECT_EQ(peer(form).activity_lamp()->fill(), QColor(Qt::white));
    device->send_to_pc(frame(2));
    ticks(1);
    EXPECT_EQ(peer(form).activity_lamp()->fill(), QColor(Qt::yellow));
    EXPECT_EQ(peer(form).activity_label()->palette().color(QPalette::Window), QColor(Qt::yellow));
    // Nine ticks after the one that took the bytes the lamp is still lit; one more puts it out.
    // The label changes colour with it.
    ticks(9);
    EXPECT_EQ(peer(form).activity_lamp()->fill(), QColor(Qt::yellow));
    ticks(1);  // the tenth tick after the one that took the bytes
    EXPECT_EQ(peer(form).activity_lamp()->fill(), QColor(Qt::white));
    EXPECT_EQ(peer(form).activity_label()->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(FormTest, BoxesAskedForInTheTickOpenAfterItAndReceptionGoesOn) {
    start();
    auto device = open_line();
    const auto status = frame(19, {5, 12, 40, 3, 0, 17, 144});
    int open_boxes = 0;
    int ticks_while_open = 0;
    // Runs while the scripted box counts as open. It plays the nested event loop of a real box by
    // calling the form's tick from inside.
    dialogs.while_open = [&] {
        ++open_boxes;
        // A second box opened by the nested tick would enter this function again and raise the
        // count to 2.
        EXPECT_EQ(open_boxes, 1) << "one box at a time";
        // While the first box is open, the next answer arrives and is handled.
        if (ticks_while_open == 0) {
            device->send_to_pc(frame(2));
            device->send_to_pc(status);
            // Counted before the tick, so that a nested call could not send the frames again and
            // recurse.
            ++ticks_while_open;
            form->tick();
        }
        --open_boxes;
    };
    device->send_to_pc(status);
    // Only the tick's own work, without showing the boxes it asked for; form->tick() further down
    // does both.
    peer(form).main_tick();
    EXPECT_TRUE(dialogs.shown.empty()) << "no box inside the tick";
    EXPECT_EQ(empfang(), QStringList({"tele_send_sensorstatus empfangen "}));
    form->tick();  // shows the queued box; inside it one more tick runs
    // The answer that came while the box was open is shown and logged; the
    // open box already says it.
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>(1, QStringLiteral("Daten erfolgreich geladen!")));
    EXPECT_EQ(empfang(),
              QStringList({"tele_send_sensorstatus empfangen ", "ACK-Telegramm empfangen.",
                           "tele_send_sensorstatus empfangen "}));
    ticks(3);
    EXPECT_EQ(dialogs.messages().size(), 1u) << "no frame handled twice";
}

TEST_F(FormTest, ClearButtonsEmptyThePaneAboveThem) {
    start();
    form->log_senden("a");
    form->log_empfang("b");
    peer(form).clear_sent_button()->click();
    EXPECT_TRUE(senden().isEmpty());
    // The received pane must survive the first click, which would show two buttons wired to each
    // other's pane.
    EXPECT_EQ(empfang(), QStringList({"b"}));
    peer(form).clear_received_button()->click();
    EXPECT_TRUE(empfang().isEmpty());
}

TEST_F(FormTest, ClosingReleasesThePort) {
    start();
    auto device = open_line();
    form->show();
    // The port was opened by open_line and is still open here, so the closed device below is the
    // work of closing the window.
    peer(form).quit_button()->click();
    EXPECT_FALSE(device->is_open);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, EveryControlHasANameAndAnAccessibleName) {
    start();
    for (const char* name :
         {"MemoSenden", "MemoEmpfang", "Label62", "Shape1", "Label60", "ShapeRS232", "LabelRS232",
          "Button2", "Bt_beenden", "bt_get_prg_version", "Edit_prg_version", "Button3", "Edit1",
          "Bt_get_sensordaten", "bt_get_KonfigZK3", "BT_clear_memo_empfang",
          "bt_clear_memo_senden"}) {
        // Looked up by object name, so renaming a control in the window breaks this test until the
        // list is changed too.
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        // Labels only have to exist. The other controls must also offer a name to a screen reader.
        if (qobject_cast<QLabel*>(w) == nullptr) {
            // What a screen reader reads: the name, or the caption or buddy label.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << name;
        }
    }
}

// Connected with nothing under way, the main timer rests when the window is
// told to; whatever may need a tick starts it again.
TEST_F(ConnectedFormTest, TheMainTimerRestsWhileIdleAndWakesForWork) {
    QTimer& timer = *peer(form).main_timer();
    // Idle for 20 ticks without leave to rest: the timer keeps running until rest_when_idle is
    // called.
    run(20);
    EXPECT_TRUE(timer.isActive());
    form->rest_when_idle(true);
    struct Case {
        const char* what;
        std::function<void()> wake;
    };
    // The unplugged device has to stay last. Nothing plugs it in again, and the timer keeps
    // running during an outage, so a later case would not find it at rest.
    const std::vector<Case> cases{
        {"a button", [&] { form->findChild<QPushButton*>("bt_clear_memo_senden")->click(); }},
        {"a frame sent", [&] { peer(form).tele().sender.tele_get_programmversion(); }},
        {"bytes on the line", [&] { device->send_to_pc({0x00}); }},
        {"the device gone", [&] { device->unplug(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(20);  // the activity lamp has gone out
        // Each case needs a resting timer to start from, otherwise the check after wake would
        // prove nothing.
        ASSERT_FALSE(timer.isActive());
        c.wake();
        EXPECT_TRUE(timer.isActive());
    }
}

TEST_F(ConnectedFormTest, TheMainTimerRunsWhileASearchATestACheckOrAnOutageIsUnderWay) {
    QTemporaryDir dir;
    QTimer& timer = *peer(form).main_timer();
    QPushButton* sensor_test = peer(form).sensor_page()->bt_ZK3_DT;
    QPushButton* reception_test = peer(form).reception_page()->reception_test_button;
    fill_example_page(*peer(form).konfig_page());
    form->rest_when_idle(true);
    struct Case {
        const char* what;
        std::function<void()> start;
        // Tells whether the work must still keep the timer running after the given tick, counted
        // from 0.
        std::function<bool(int tick)> under_way;
        // Ends work that would not end by itself; empty for cases that run out on their own.
        std::function<void()> stop;
    };
    const std::vector<Case> cases{
        {"sensor test every second",
         [&] {
             // One request a second leaves many ticks without traffic in between, and the timer
             // has to run through those as well.
             peer(form).sensor_page()->Edit_AInt->setText("1");
             // The answer to the file box that the start brings up, so it must be queued before
             // the click. The same button later stops the test.
             dialogs.answers.push_back(dir.filePath("sensor.csv"));
             sensor_test->click();
         },
         [](int) { return true; }, [&] { sensor_test->click(); }},
        {"reception test",
         [&] {
             // Queued before the click for the same reason as in the sensor test.
             dialogs.answers.push_back(dir.filePath("empfang.csv"));
             reception_test->click();
         },
         [](int) { return true; }, [&] { reception_test->click(); }},
        {"comparison with the controller", [&] { peer(form).konfig_page()->bt_vergleich->click(); },
         [&](int) { return dialogs.shown.empty(); }, [] {}},
        // The link's figures count a request as missed after 20 ticks.
        {"version request", [&] { peer(form).sensor_page()->bt_get_prg_version->click(); },
         [](int tick) { return tick < 19; }, [] {}},
        {"device gone", [&] { device->unplug(); }, [](int) { return true; },
         [&] { device->replug(); }},
        {"search for the controller", [&] { peer(form).connect_button()->click(); },
         [&](int) { return !peer(form).connection().done(); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.faults.silent = true;  // no answer ends a wait early
        // The comparison counts as under way until a box appears, so boxes left from an earlier
        // case would end it at once.
        dialogs.shown.clear();
        c.start();
        // The limit of 200 ticks is for the cases whose work goes on until it is stopped; the
        // others leave the loop earlier.
        for (int i = 0; i < 200 && c.under_way(i); ++i) {
            run(1);
            // The work may end within this very tick, and then the timer may already rest; hence
            // the second look at under_way. For the version request the timer must still run after
            // i = 18, the 19th tick, and is free to stop in the 20th.
            ASSERT_TRUE(timer.isActive() || !c.under_way(i)) << "tick " << i;
        }
        c.stop();
        // The model answers again so that the wait for a reply, the search or the replugged device
        // can come to its end; 100 ticks give time for that before the timer must be at rest.
        model.faults.silent = false;
        run(100);
        EXPECT_FALSE(timer.isActive());
    }
}

}  // namespace

// On the window's own timer, a box that a hook asks for opens after the
// timer's slot has returned, so the tick goes on while it is open: the
// sensor test keeps asking and writing rows behind it.
TEST_F(ConnectedFormTest, TheOwnTimerGoesOnWhileABoxFromAHookIsOpen) {
    QTemporaryDir dir;
    // No pause between requests, so rows come in fast enough to be counted while the box is open.
    peer(form).sensor_page()->Edit_AInt->setText("0");
    dialogs.answers.push_back(dir.filePath("sensor.csv"));
    peer(form).sensor_page()->bt_ZK3_DT->click();
    ASSERT_TRUE(peer(form).sensor_test()->running());
    const auto rows = [&] { return peer(form).sensor_test()->rows_written(); };
    std::uint64_t rows_at_open = 0;
    bool went_on = false;
    // Runs inside the open box. It waits in real time for ten more rows, which only the window's
    // own timer can bring, as the test calls no tick here.
    dialogs.while_open = [&] {
        rows_at_open = rows();
        went_on = wait_until([&] { return rows() >= rows_at_open + 10; }, 10000);
    };
    peer(form).konfig_page()->bt_get_KonfigZK3->click();  // its answer's box comes from a hook
    // If the timer rested at this point, the waits below would just run into their limit.
    ASSERT_TRUE(peer(form).main_timer()->isActive());
    // The box opens within this wait and holds it until while_open has returned, so went_on is set
    // by the time the wait ends. The variables it refers to are still alive then.
    ASSERT_TRUE(wait_until([&] { return !dialogs.messages().empty(); }, 10000));
    EXPECT_EQ(dialogs.messages().front(), QStringLiteral("Daten erfolgreich geladen!"));
    EXPECT_TRUE(went_on) << "rows written while the box was open: " << rows() - rows_at_open;
}
