// The window on a line that fails: the figures of the status bar, an
// unplugged controller, and a port chosen by name.

#include "app/lamp.h"
#include "app/port_choice.h"
#include "config/ui/konfig_page.h"
#include "diag/endurance_test.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "link/answer_watch.h"
#include "session/link_texts.h"
#include "support/wait_until.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The clock behind the messages stands still while ticks run: the interruption at line loss and
// the recovery seconds later both end in this same stamp. Times on screen therefore compare as
// fixed texts, while durations in these tests grow with the ticks.
const QString kStamp = QStringLiteral("15.12.2026: Uhrzeit = 10:11:12");

// Counts line ends, so a last row without its CRLF is not counted. A header and five rows hold six
// CRLF and give 5; an empty file gives -1.
int rows_in(const QString& path) {
    return static_cast<int>(read_file_bytes(path).count("\r\n")) - 1;  // without the header
}

class LineFormTest : public ConnectedFormTest {
  protected:
    // Googletest builds a new fixture for each test, so each test gets an empty directory of its
    // own, removed with the fixture.
    QTemporaryDir dir;
    // Looked up by object name on every call; the result is null if the window has no such label.
    QLabel* status() const { return form->findChild<QLabel*>(QStringLiteral("LinkStatusText")); }
    // Returns a copy, so a value taken earlier stays as it was and can be compared with later
    // figures.
    LinkCounts counts() const { return peer(form).link().figures().counts(); }
};

}  // namespace

TEST_F(LineFormTest, StatusBarShowsTheFiguresFromConnectOn) {
    auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LinkStatus"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(status(), nullptr);
    EXPECT_FALSE(bar->toolTip().isEmpty());

    // The fixture has already connected once. Connecting again must start the figures anew, so the
    // version request of this second connect gives 1 request and 1 answer, not 2 and 2.
    peer(form).connect_button()->click();
    run(4);
    ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(counts(), (LinkCounts{.requests = 1, .answers = 1}));

    // Every answer corrupted: one request, one CRC failure, one miss after a second.
    model.faults.corrupt_share = 1.0;
    peer(form).sensor_page()->Bt_get_sensordaten->click();
    // A second is 20 ticks. At 19 the corrupted answer has been counted under crc_wrong, but the
    // request still has one tick left before it is a miss as well.
    run(19);
    EXPECT_EQ(counts(), (LinkCounts{.requests = 2, .answers = 1, .crc_wrong = 1}));
    run(1);
    const LinkCounts after{.requests = 2, .answers = 1, .crc_wrong = 1, .unanswered = 1};
    EXPECT_EQ(counts(), after);
    // The expected text comes from the function that words the figures, so this checks that the
    // label is up to date, not how it is phrased.
    EXPECT_EQ(status()->text(), link_status_text(after));
    EXPECT_EQ(status()->accessibleName(), status()->text());

    // Clicked without running a tick afterwards: the figures and the label must go back to zero in
    // the click itself, before any new request is counted.
    peer(form).connect_button()->click();
    EXPECT_EQ(counts(), LinkCounts{});
    EXPECT_EQ(status()->text(), link_status_text(LinkCounts{}));
}

TEST_F(LineFormTest, ShortFrameIsDroppedCountedAndNotShown) {
    auto& sp = *peer(form).sensor_page();
    const QString wind = sp.Edit_Windspeed->text();
    // Three data bytes are too few for this frame type. If they were used anyway, the reading
    // remembered above would change.
    device->send_to_pc(frame(19, {3, 99, 99}));
    run(1);
    EXPECT_EQ(sp.Edit_Windspeed->text(), wind);
    EXPECT_TRUE(dialogs.messages().empty()) << "no 'Daten erfolgreich geladen!'";
    EXPECT_EQ(counts().too_short, 1u);
}

TEST_F(LineFormTest, SensorTestRunsThroughAnOutageWithoutInventingRows) {
    auto& sp = *peer(form).sensor_page();
    const QString file = dir.filePath(QStringLiteral("dauer.csv"));
    sp.Edit_AInt->setText(QStringLiteral("1"));
    // The scripted dialogs hand out queued answers, so the file name has to be in the queue before
    // the click that asks for it.
    dialogs.answers.push_back(file);
    sp.bt_ZK3_DT->click();
    run(100);
    const int before = rows_in(file);
    // At an interval of 1 second, 100 ticks are five seconds and give at least five rows.
    EXPECT_GE(before, 5);

    device->unplug();
    // One tick is enough for the window to notice the loss; text, accessible name, colour and lamp
    // must all have changed by then.
    run(1);
    EXPECT_EQ(peer(form).connection_label()->text(), "Verbindung unterbrochen");
    EXPECT_EQ(peer(form).connection_label()->accessibleName(), "Verbindung unterbrochen");
    EXPECT_EQ(peer(form).connection_label()->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(Qt::red));
    EXPECT_EQ(empfang().back(), "Verbindung unterbrochen: COM1 (memory/0): " + kStamp);
    EXPECT_FALSE(device->is_open);

    // The requests due meanwhile are not written, not logged as sent, and
    // counted as not sent; the figures still add up.
    const SensorTest& test = *peer(form).sensor_test();
    // Baselines taken after the loss was noticed. What follows is compared with them, so requests
    // and log lines from the good time before do not count.
    const std::uint64_t sent_before = test.requests_sent();
    const qsizetype lines_before = senden().size();
    run(100);  // five seconds without the controller
    EXPECT_EQ(rows_in(file), before);
    EXPECT_EQ(test.requests_sent(), sent_before);
    // About five requests fall due in the five seconds; four are demanded, so the result does not
    // hang on where in the second the outage began.
    EXPECT_GE(test.requests_not_sent(), 4u);
    for (const QString& line : senden().mid(lines_before))
        EXPECT_FALSE(line.startsWith("Sende Get Sensorstatus")) << line.toStdString();
    // Each request sent ends in exactly one of the three counts. The sum is exact here because
    // nothing was sent for five seconds, so no request is still waiting for its answer.
    EXPECT_EQ(test.answers_in_time() + test.answers_late() + test.answers_missed(),
              test.requests_sent());
    // The outage does not end the test run, which is what lets the rows resume below without
    // another click.
    EXPECT_TRUE(peer(form).sensor_test()->running());

    device->replug();
    int ticks_back = 0;
    // Stops after 40 ticks, two seconds, so a connection that does not come back ends in a failed
    // check and not in an endless loop.
    while (peer(form).connection_label()->text() != "  Connected" && ticks_back < 40) {
        run(1);
        ++ticks_back;
    }
    // The line is tried again once a second, 20 ticks, and one more tick is allowed for the answer
    // to be read.
    EXPECT_LE(ticks_back, 21) << "asked again within a second";
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(0, 255, 0));
    EXPECT_EQ(empfang().back(), "Verbindung wiederhergestellt: COM1 (memory/0): " + kStamp);
    run(100);
    // Five seconds would bring about five rows; one is allowed to be missing because the first
    // request after the recovery need not fall at the start of the interval.
    EXPECT_GE(rows_in(file), before + 4) << "rows resume by themselves";
}

// While the line is interrupted a button that sends writes nothing, the sent
// pane does not claim it did, and the user is told; once the line is back the
// same button sends again.
TEST_F(LineFormTest, WhileTheLineIsInterruptedAButtonSendsNothingAndSaysSo) {
    auto& sp = *peer(form).sensor_page();
    auto& kp = *peer(form).konfig_page();
    device->unplug();
    run(1);
    ASSERT_EQ(peer(form).connection_label()->text(), "Verbindung unterbrochen");
    // Both records are emptied after the loss was noticed, so that its own messages are not taken
    // for the work of a button below.
    peer(form).MemoSenden()->clear();
    dialogs.shown.clear();
    // One sender for each kind of request, from both pages, since every one of them has to stop at
    // the interrupted line.
    const std::vector<QPushButton*> senders = {sp.bt_get_prg_version, sp.error_memory_button,
                                               sp.Bt_get_sensordaten, kp.bt_get_KonfigZK3,
                                               kp.bt_konfig_senden,   kp.bt_vergleich};
    for (QPushButton* button : senders) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Emptied for each button, so that bytes found afterwards belong to this click.
        device->from_pc.clear();
        const std::size_t boxes = dialogs.shown.size();
        button->click();
        EXPECT_TRUE(device->from_pc.empty());
        // An assertion, because back() on an empty list is undefined.
        ASSERT_FALSE(dialogs.errors().empty());
        EXPECT_EQ(dialogs.errors().back(),
                  "Die Verbindung zum ZK3 ist unterbrochen, es wurde nichts gesendet.");
        // Exactly one box more, of whatever kind: with the text checked above, this rules out both
        // a missing message left over from the button before and a second box.
        EXPECT_EQ(dialogs.shown.size(), boxes + 1);
    }
    // Checked after all six clicks: a single line in the sent pane would claim a request that did
    // not go out.
    EXPECT_TRUE(senden().isEmpty());

    device->replug();
    for (int i = 0; i < 40 && peer(form).connection_label()->text() != "  Connected"; ++i) run(1);
    ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
    // Reconnecting sends a request of its own. Without emptying the record here, those bytes would
    // pass for the button's.
    device->from_pc.clear();
    sp.Bt_get_sensordaten->click();
    EXPECT_FALSE(device->from_pc.empty());
    ASSERT_FALSE(senden().isEmpty());
    EXPECT_EQ(senden().back(), "Sende Get Sensorstatus");
}

TEST_F(LineFormTest, AGoodLineStaysConnectedAndQuiet) {
    // Compared with the count after connecting, since opening the port may already have reset the
    // controller.
    const int resets = device->resets;
    // Twenty seconds without a request: a quiet line is not taken for a broken one, is not opened
    // again and logs nothing about the connection.
    run(400);
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(device->resets, resets);
    EXPECT_TRUE(empfang().filter(QStringLiteral("Verbindung")).isEmpty());
}

// --- The line's quality, missed answers, the age of the readings ---

TEST_F(FormTest, LinkQualityShowsNothingBeforeAConnection) {
    sio.add_port();  // silent: the search never connects
    start();
    auto* quality = form->findChild<QLabel*>(QStringLiteral("LinkQuality"));
    ASSERT_NE(quality, nullptr);
    // Two seconds of searching on a port that does not answer. A verdict or a tooltip here would
    // judge a line that does not exist yet.
    ticks(40);
    EXPECT_TRUE(quality->text().isEmpty());
    EXPECT_TRUE(quality->toolTip().isEmpty());
}

TEST_F(LineFormTest, LinkQualityTellsTheLastMinuteFromGoodDroppedAndMissingAnswers) {
    auto* quality = form->findChild<QLabel*>(QStringLiteral("LinkQuality"));
    ASSERT_NE(quality, nullptr);
    auto& sp = *peer(form).sensor_page();
    // One request at the start of each second, then the whole second: it is long enough for the
    // answer to come or for the miss to be counted before the next request, so n seconds add
    // exactly n requests.
    const auto ask = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            sp.Bt_get_sensordaten->click();
            run(kTicksPerSecond);
        }
    };
    // Reads the palette on each call, because the colour changes with the verdict.
    const auto background = [&] { return quality->palette().color(QPalette::Window); };

    ask(10);  // with the version at connecting: 11 requests, all answered
    EXPECT_EQ(quality->text(), "Leitung gut");
    EXPECT_EQ(background(), QColor(0, 255, 0));

    model.faults.corrupt_share = 1.0;
    // Now 12 requests with one missing: a single lost answer is enough to leave green, but not for
    // red.
    ask(1);  // one answer dropped on its CRC and so missed
    model.faults.corrupt_share = 0.0;
    EXPECT_EQ(quality->text(), "Leitung gestört");
    EXPECT_EQ(background(), QColor(255, 190, 0));

    // Two answers missed, one answered, three times: 7 of 21 requests
    // without an answer, a third, but never three missed in a row.
    for (int i = 0; i < 3; ++i) {
        model.faults.silent = true;
        ask(2);
        model.faults.silent = false;
        ask(1);
    }
    EXPECT_EQ(quality->text(), "Leitung schlecht");
    EXPECT_EQ(background(), QColor(255, 0, 0));
    // The sum: 1 version request, 10 good, 1 corrupted and 9 from the loop make 21. Answered are
    // 11 before the fault and 3 in the loop, 14. The corrupted answer counts twice, as dropped and
    // among the 7 without an answer, with 6 from the loop.
    EXPECT_TRUE(quality->toolTip().startsWith(
        "Letzte Minute: Anfragen 21, Antworten 14, verworfen 1, ohne Antwort 7."))
        << quality->toolTip().toStdString();

    // A minute of good answers later, the bad minute is gone.
    model.faults.silent = false;
    // One second more than the minute, so that the last miss has left the window for certain.
    ask(61);
    EXPECT_EQ(quality->text(), "Leitung gut");
}

// The window rests while idle: a fault shown still goes after its minute.
TEST_F(LineFormTest, AFaultShownFadesAfterItsMinuteWhileTheWindowRests) {
    form->rest_when_idle(true);
    auto* quality = form->findChild<QLabel*>(QStringLiteral("LinkQuality"));
    // With the main timer at rest no tick would take the old fault off the screen; this separate
    // timer does it.
    auto* fade = form->findChild<QTimer*>(QStringLiteral("LinkQualityFade"));
    ASSERT_NE(fade, nullptr);
    model.faults.silent = true;
    peer(form).sensor_page()->bt_get_prg_version->click();
    // The miss is counted after kAnswerTicks; the ten further ticks give the window time to come
    // to rest, which is asserted below.
    run(AnswerWatch::kAnswerTicks + 10);
    ASSERT_EQ(quality->text(), "Leitung schlecht");  // 1 of 2 requests missed
    ASSERT_FALSE(peer(form).main_timer()->isActive()) << "resting";
    ASSERT_TRUE(fade->isActive());
    // One second longer than the window, so the fault has left it when the timer fires. Read
    // before the next step, which overwrites the interval.
    EXPECT_EQ(fade->interval(), (LinkQuality::kWindowSeconds + 1) * 1000);
    fade->start(1);  // the minute, shortened
    // The timer fires from the event loop and not from run(), so the test waits for the text.
    EXPECT_TRUE(wait_until([&] { return quality->text() == "Leitung gut"; }));
    EXPECT_FALSE(peer(form).main_timer()->isActive()) << "still resting";
}

TEST_F(LineFormTest, AMissedAnswerToAButtonIsANoticeInTheStatusBar) {
    auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LinkStatus"));
    ASSERT_NE(bar, nullptr);
    auto& sp = *peer(form).sensor_page();
    auto& kp = *peer(form).konfig_page();
    fill_example_page(kp);
    // Pairs each button with the line it writes to the sent pane; the notice must name the request
    // in those same words.
    const struct {
        QPushButton* button;
        const char* request;
    } cases[] = {{sp.bt_get_prg_version, "Sende Get Programmversion"},
                 {sp.error_memory_button, "Sende Get Fehlerspeicher"},
                 {sp.Bt_get_sensordaten, "Sende Get Sensorstatus"},
                 {kp.bt_get_KonfigZK3, "Sende Get Konfig ZK3"},
                 {kp.bt_konfig_senden, "Sende Konfiguration an ZK3"}};
    model.faults.silent = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Without this the notice of the button before would still stand there and fail the check
        // for an empty message.
        bar->clearMessage();
        c.button->click();
        // The notice is tested on its exact tick: nothing at kAnswerTicks - 1, the text one tick
        // later.
        run(AnswerWatch::kAnswerTicks - 1);
        EXPECT_TRUE(bar->currentMessage().isEmpty());
        run(1);
        EXPECT_EQ(bar->currentMessage(),
                  QStringLiteral("Keine Antwort auf %1 (10:11:12)").arg(c.request));
        // The figures stay in sight beside the notice.
        EXPECT_FALSE(status()->isHidden());
        EXPECT_EQ(status()->text(), link_status_text(counts()));
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "a notice, not a box";

    model.faults.silent = false;
    bar->clearMessage();
    sp.Bt_get_sensordaten->click();
    // Twice the time allowed for an answer, so a notice that came late would show too.
    run(2 * AnswerWatch::kAnswerTicks);
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << "an answered request says nothing";
}

TEST_F(LineFormTest, TheReadingsTimeTurnsRedWhileTheLineIsInterrupted) {
    QLabel* stand = peer(form).sensor_page()->stand;
    // The ordinary colour depends on the platform's style, so it is read before the outage and not
    // written down as a fixed value.
    const QColor normal = stand->palette().color(QPalette::WindowText);
    peer(form).sensor_page()->Bt_get_sensordaten->click();
    run(2);
    ASSERT_EQ(stand->text(), "Stand 10:11:12");

    device->unplug();
    run(1);
    ASSERT_EQ(peer(form).connection_label()->text(), "Verbindung unterbrochen");
    EXPECT_EQ(stand->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(stand->text(), "Stand 10:11:12") << "the readings on screen are still those";

    device->replug();
    // Two seconds, about twice what the reconnect needs.
    run(40);
    ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(stand->palette().color(QPalette::WindowText), normal);
}

// The controller's power gone while the adapter stays plugged in: the port
// is open, nothing comes back.
TEST_F(LineFormTest, ASilentControllerIsShownSilentUntilItsFirstAnswer) {
    auto& sp = *peer(form).sensor_page();
    auto* quality = form->findChild<QLabel*>(QStringLiteral("LinkQuality"));
    auto* silence = form->findChild<QLabel*>(QStringLiteral("LinkSilence"));
    ASSERT_NE(silence, nullptr);
    const QString file = dir.filePath(QStringLiteral("dauer.csv"));
    sp.Edit_AInt->setText(QStringLiteral("1"));
    dialogs.answers.push_back(file);
    sp.bt_ZK3_DT->click();
    run(3 * kTicksPerSecond);
    // Readings must be on screen before the controller falls silent, or there would be nothing to
    // mark as stale.
    ASSERT_EQ(sp.Edit_Windspeed->text().isEmpty(), false);
    // Taken while answers still come; after the recovery the page has to return to exactly these
    // colours.
    const QColor normal_stand = sp.stand->palette().color(QPalette::WindowText);
    const QColor normal_value = sp.Edit_Windspeed->palette().color(QPalette::Text);
    EXPECT_FALSE(sp.stale());

    model.faults.silent = true;
    const std::uint64_t missed_before = counts().unanswered;
    int ticks_to_silence = 0;
    // Gives up after five seconds, more than the upper bound checked below, so a label that does
    // not appear fails that check.
    while (silence->isHidden() && ticks_to_silence < 5 * kTicksPerSecond) {
        run(1);
        ++ticks_to_silence;
    }
    // Three seconds of answers due, or the third missed: whichever first.
    EXPECT_GE(counts().unanswered - missed_before, 2u);
    EXPECT_LE(counts().unanswered - missed_before, 3u);
    // Two seconds at the least: one or two late answers in quick succession must not raise the
    // alarm.
    EXPECT_GE(ticks_to_silence, 2 * kTicksPerSecond);
    // From the next request on, one a second.
    EXPECT_LE(ticks_to_silence, 4 * kTicksPerSecond + 1);
    EXPECT_EQ(quality->text(), "Keine Antwort seit 10:11:12");
    EXPECT_EQ(quality->accessibleName(), quality->text());
    EXPECT_EQ(quality->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_FALSE(silence->isHidden());
    EXPECT_EQ(silence->text(), "Keine Antwort seit 10:11:12");
    // Lamp and connection text part here: the port is open, so the text stays, and the lamp alone
    // turns red.
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(Qt::red));
    // The documented connection text stays.
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(sp.stand->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(sp.stale());
    EXPECT_EQ(sp.findChild<QLabel*>(QStringLiteral("SensorStale"))->text(), "veraltet");
    // The colour for stale values is left open; it must differ from the normal one, and the
    // italics tell it without colour.
    EXPECT_NE(sp.Edit_Windspeed->palette().color(QPalette::Text), normal_value);
    EXPECT_TRUE(sp.Edit_Windspeed->font().italic());
    EXPECT_TRUE(quality->toolTip().contains("ZK3 ohne Antwort seit 10:11:12"))
        << quality->toolTip().toStdString();

    model.faults.silent = false;
    // The running test sends once a second, so a request falls due within 20 ticks; the two more
    // let its answer arrive.
    run(kTicksPerSecond + 2);  // the next request is answered
    EXPECT_EQ(quality->text(), "Leitung gut") << "only the time since the answer counts";
    EXPECT_TRUE(silence->isHidden());
    EXPECT_EQ(peer(form).connection_lamp()->fill(), QColor(0, 255, 0));
    EXPECT_EQ(sp.stand->palette().color(QPalette::WindowText), normal_stand);
    EXPECT_FALSE(sp.stale());
    EXPECT_EQ(sp.Edit_Windspeed->palette().color(QPalette::Text), normal_value);
    EXPECT_FALSE(sp.Edit_Windspeed->font().italic());
    // The last digit of the duration is left open, so anything from 0 to 9 seconds fits; the exact
    // length depends on when the silence was noticed.
    EXPECT_TRUE(quality->toolTip().contains(
        "Letzter Ausfall (ZK3 ohne Antwort): ab 10:11:12, Dauer 00:00:0"))
        << quality->toolTip().toStdString();
}

// During an outage the line's state says so; after it, the minute counts
// from the recovery on, and the tooltip keeps the outage.
TEST_F(LineFormTest, LinkQualityTellsTheOutageAndJudgesOnlyTheTimeSinceTheRecovery) {
    auto& sp = *peer(form).sensor_page();
    auto* quality = form->findChild<QLabel*>(QStringLiteral("LinkQuality"));
    const QString file = dir.filePath(QStringLiteral("dauer.csv"));
    sp.Edit_AInt->setText(QStringLiteral("1"));
    dialogs.answers.push_back(file);
    sp.bt_ZK3_DT->click();
    run(5 * kTicksPerSecond);
    ASSERT_EQ(quality->text(), "Leitung gut");

    device->unplug();
    run(1);
    EXPECT_EQ(quality->text(), "Leitung unterbrochen") << "at once, never \"gut\"";
    EXPECT_EQ(quality->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The test run keeps asking once a second, and none of these twelve seconds may bring another
    // verdict back.
    for (int second = 0; second < 12; ++second) {
        run(kTicksPerSecond);
        EXPECT_EQ(quality->text(), "Leitung unterbrochen");
    }
    // The start is the standing clock's time, the duration is counted in ticks: 12 * 20 ticks
    // since the loss make 00:00:12.
    EXPECT_TRUE(quality->toolTip().contains("Leitung unterbrochen seit 10:11:12 (00:00:12)"))
        << quality->toolTip().toStdString();

    device->replug();
    run(2 * kTicksPerSecond);
    ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(quality->text(), "Leitung gut") << "the outage's misses are not held against it";
    // Open in its last digit: 10 to 19 seconds fit, here the 12 above and the time until the
    // reconnect.
    EXPECT_TRUE(quality->toolTip().contains(
        "Letzter Ausfall (Leitung unterbrochen): ab 10:11:12, Dauer 00:00:1"))
        << quality->toolTip().toStdString();
    run(10 * kTicksPerSecond);
    EXPECT_EQ(quality->text(), "Leitung gut");
    // A prefix as well: it fits 1 request or 10 to 19, as expected about twelve seconds after the
    // replug at one request a second.
    EXPECT_TRUE(quality->toolTip().startsWith("Letzte Minute: Anfragen 1"))
        << quality->toolTip().toStdString();
}

// --- Ports by name ---

class PortChoiceFormTest : public FormTest {
  protected:
    // Looked up anew on each call, since a test may replace the window and with it this control.
    PortChoice& choice() const {
        return *form->findChild<PortChoice*>(QStringLiteral("PortChoice"));
    }
    // Plays a user's choice. The popup is opened and closed first, as a user would do before
    // picking. Setting the index from code does not make Qt emit activated, so the signal is
    // emitted by hand. A path that is not in the list ends this helper, not the test that called
    // it.
    void choose(const QString& path) {
        choice().showPopup();
        choice().hidePopup();
        const int index = choice().findData(path);
        ASSERT_GE(index, 0);
        choice().setCurrentIndex(index);
        emit choice().activated(index);
    }
};

TEST_F(PortChoiceFormTest, ChoosingAPortConnectsThereAndNowhereElse) {
    std::vector<std::shared_ptr<MemoryDevice>> devices;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(sio.add_port());
        answer_version(devices.back(), "ZK3 V1.07");
    }
    start();
    ticks(4);
    ASSERT_EQ(peer(form).port_label()->text(), "COM1");
    // The search at the start has talked to the first port. Its traces are wiped, so that whatever
    // is found later comes from the choice.
    for (auto& d : devices) {
        d->resets = 0;
        d->from_pc.clear();
    }

    choose(devices[2]->info.path);
    ticks(3);
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(peer(form).port_label()->text(), "COM3");
    EXPECT_EQ(peer(form).port_label()->accessibleName(), "COM3");
    // The whole pane is compared: one line for the chosen port, and nothing left of the first
    // connection or of other ports tried.
    EXPECT_EQ(empfang(), QStringList{"ZK3 Connected via COM3 (memory/2)"});
    EXPECT_EQ(devices[0]->resets + devices[1]->resets, 0);
    EXPECT_TRUE(devices[0]->from_pc.empty() && devices[1]->from_pc.empty());
}

TEST_F(PortChoiceFormTest, AChosenPortHasASecondToAnswer) {
    struct Case {
        const char* name;
        int answer_after_ticks;  // -1: never
        bool connects;
    } cases[] = {{"slow answer", 15, true}, {"silent", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window of the case before goes first and its ports after it, so each case starts
        // with a search of its own on two new ports.
        form.reset();
        sio.ports.clear();
        auto first = sio.add_port();
        auto chosen = sio.add_port();
        start();
        ticks(60);  // the search finds nothing on silent ports
        auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LinkStatus"));
        EXPECT_EQ(bar->currentMessage(),
                  "Kein ZK3 gefunden. Ein ZK3, das langsam antwortet, wird gefunden, wenn sein "
                  "Port unter „Port“ gewählt wird.");
        dialogs.shown.clear();
        choose(chosen->info.path);
        EXPECT_EQ(bar->currentMessage(), "") << "the hint goes once a port is chosen";
        // 25 ticks reach past the second, so a choice that fails has reported it by the end.
        // Counting starts at 1, so -1 matches no tick, and the answer is put in before the tick
        // that can read it.
        for (int t = 1; t <= 25; ++t) {
            if (t == c.answer_after_ticks) chosen->send_to_pc(frame(5, latin1("ZK3 V1.07")));
            ticks(1);
        }
        EXPECT_EQ(peer(form).connection_label()->text(), c.connects ? "  Connected" : "");
        EXPECT_EQ(peer(form).port_label()->text(), c.connects ? "COM2" : "Fail!");
        if (!c.connects) {
            EXPECT_EQ(empfang(), QStringList{"Connection via COM2 (memory/1) failed!"});
            // The messages were emptied before the choice, so this one comes from the chosen port
            // and not from the search.
            EXPECT_EQ(dialogs.messages().back(),
                      "Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte erneut "
                      "versuchen.");
        }
        EXPECT_EQ(bar->currentMessage(), "") << "a chosen port that fails gets no hint";
        EXPECT_EQ(first->from_pc, Bytes(kVersionRequest)) << "asked once, by the first search";
    }
}
