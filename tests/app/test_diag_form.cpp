// The sensor status view and the two endurance tests in the window.

#include "config/ui/konfig_page.h"
#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "support/captions.h"
#include "support/full_disk.h"
#include "support/special_files.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString kGeladen = QStringLiteral("Daten erfolgreich geladen!");
// The time of day here is the one in the rows' last column and in the "Stand" label, so these
// tests rely on a clock that stands still.
const QString kStamp = QStringLiteral("15.12.2026: Uhrzeit = 10:11:12");

// Twenty-one columns, hence twenty semicolons in a row: direction and wind, twelve sun values,
// rain, four service messages, date and time. The umlauts are why the text is converted to
// Windows-1252 before it is compared with the file's bytes.
QByteArray sensor_header() {
    return to_windows1252(QStringLiteral(
               "Windrichtung;Windstärke [km/h];Wert Sonne NO [klx];Wert Sonne NM [klx];"
               "Wert Sonne NU [klx];Wert Sonne OO [klx];Wert Sonne OM [klx];Wert Sonne OU [klx];"
               "Wert Sonne SO [klx];Wert Sonne SM [klx];Wert Sonne SU [klx];Wert Sonne WO [klx];"
               "Wert Sonne WM [klx];Wert Sonne WU [klx];Regenmeldung;Servicemeldung Nord;"
               "Servicemeldung Ost;Servicemeldung Süd;Servicemeldung West;Datum;Uhrzeit")) +
           "\r\n";
}

class DiagFormTest : public FormTest {
  protected:
    QTemporaryDir dir;
    std::shared_ptr<MemoryDevice> device;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void SetUp() override {
        start();
        device = open_line();
    }
    SensorPage& sp() { return *peer(form).sensor_page(); }
    ReceptionPage& ep() { return *peer(form).reception_page(); }
    // The file's answer is queued before the click, which opens the dialog. The name may contain a
    // folder, which is not created here.
    void start_sensor_test(const char* interval, const char* file) {
        sp().Edit_AInt->setText(QString::fromLatin1(interval));
        dialogs.answers.push_back(path(file));
        sp().bt_ZK3_DT->click();
    }
};

// The payload is direction, wind, the sun values north, east, south and west, and a byte of flags.
// 5 reads as "Süd", and 144 is 128 + 16, two flags set: rain and the service message south.
TEST_F(DiagFormTest, SensorStatusOutsideTheTestIsShownLoggedAndConfirmed) {
    device->send_to_pc(frame(19, {5, 12, 40, 3, 0, 17, 144}));
    ticks(1);
    EXPECT_EQ(sp().Edit_WR->text(), "Süd");
    EXPECT_EQ(sp().Edit_Windspeed->text(), "12");
    // Each side has one value on the line but three fields on the page, for upper, middle and
    // lower; the checks take a different one of the three for different sides.
    EXPECT_EQ(sp().Edit_SO_NU->text(), "40");
    EXPECT_EQ(sp().Edit_SO_OM->text(), "3");
    EXPECT_EQ(sp().Edit_SO_SO->text(), "0");
    EXPECT_EQ(sp().Edit_SO_WU->text(), "17");
    EXPECT_EQ(sp().Edit_Regenmeldung->text(), "Ja");
    EXPECT_EQ(sp().Edit_Service_Sued->text(), "Ja");
    EXPECT_EQ(sp().Edit_Service_Nord->text(), "Nein");
    EXPECT_EQ(empfang(), QStringList({"tele_send_sensorstatus empfangen "}));
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
}

TEST_F(DiagFormTest, UnusableIntervalsAreRefusedBeforeTheDialog) {
    // Empty, not a number, one above the limit of 3276, below zero, and too large for 32 bits.
    for (const char* interval : {"", "abc", "3277", "-1", "99999999999"}) {
        SCOPED_TRACE(interval);
        // Cleared in each round so that the size check below counts this click's dialogs alone.
        dialogs.shown.clear();
        sp().Edit_AInt->setText(QString::fromLatin1(interval));
        sp().bt_ZK3_DT->click();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        // The single dialog is a message, which shows that the file dialog was not reached.
        EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Message);
        EXPECT_EQ(dialogs.shown[0].text,
                  "Das Abfrageintervall muss eine ganze Zahl von 0 bis 3276 Sekunden sein!!");
        EXPECT_FALSE(peer(form).sensor_test()->running());
        EXPECT_EQ(sp().L_aktiv->text(), "nicht aktiv");
        EXPECT_TRUE(device->from_pc.empty());
    }
}

TEST_F(DiagFormTest, CancelledFileDialogsStartNoTest) {
    // No answer is queued, so both file dialogs count as cancelled.
    sp().bt_ZK3_DT->click();
    ep().reception_test_button->click();
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>(2, "Der Speicherort wurde nicht vollständig eingestellt!!"));
    EXPECT_FALSE(peer(form).sensor_test()->running());
    EXPECT_FALSE(peer(form).empfang_test()->running());
    EXPECT_TRUE(device->from_pc.empty());
}

TEST_F(DiagFormTest, ContinuousTestPollsAndLogsEveryAnswer) {
    start_sensor_test("1", "dauer.csv");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].default_ext, "csv");
    EXPECT_EQ(dialogs.asked[0].filter, "CSV - Dateien (*.csv)");
    EXPECT_TRUE(peer(form).sensor_test()->running());
    EXPECT_EQ(sp().L_aktiv->text(), "aktiv");
    EXPECT_EQ(shown_caption(sp().bt_ZK3_DT), "Dauertest beenden");
    EXPECT_FALSE(sp().Edit_AInt->isEnabled());
    // In Qt a maximum of 0, with the minimum also 0, makes the bar a busy indicator without an
    // end; stopping the test puts it back to 100.
    EXPECT_EQ(sp().sensor_test_progress->maximum(), 0);
    // The header is in the file as soon as the test starts, before any answer.
    EXPECT_EQ(read_file_bytes(path("dauer.csv")), sensor_header());
    // The first request goes out with the start itself and does not wait for the interval.
    EXPECT_EQ(device->from_pc, frame(0x98));
    EXPECT_EQ(senden(), QStringList({"Sende Get Sensorstatus: " + kStamp}));

    // Direction 9 has no name, so the row below begins with an empty column. Each sun value is
    // written three times, 40;40;40 for north and so on, and 144 becomes Ja;Nein;Nein;Ja;Nein:
    // rain, north, east, south, west.
    device->send_to_pc(frame(19, {9, 12, 40, 3, 0, 17, 144}));
    ticks(20);  // one second: the next request goes out in the twentieth tick
    EXPECT_EQ(empfang(), QStringList({"tele_send_sensorstatus empfangen: " + kStamp}));
    // During the test an answer goes to the file and the pane and opens no box.
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(read_file_bytes(path("dauer.csv")),
              sensor_header() +
                  ";12;40;40;40;3;3;3;0;0;0;17;17;17;Ja;Nein;Nein;Ja;Nein;15.12.2026;"
                  "10:11:12\r\n");
    EXPECT_EQ(senden().size(), 2);

    sp().bt_ZK3_DT->click();
    EXPECT_FALSE(peer(form).sensor_test()->running());
    EXPECT_EQ(sp().L_aktiv->text(), "nicht aktiv");
    EXPECT_EQ(shown_caption(sp().bt_ZK3_DT), "Dauertest starten");
    EXPECT_TRUE(sp().Edit_AInt->isEnabled());
    EXPECT_EQ(sp().sensor_test_progress->maximum(), 100);
    // Forty ticks are two seconds, twice the interval, so a request still scheduled after the stop
    // would show here.
    ticks(40);
    EXPECT_EQ(senden().size(), 2);

    // After the stop an answer is shown as outside the test.
    device->send_to_pc(frame(19, {1, 0, 0, 0, 0, 0, 0}));
    ticks(1);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
}

// Saving and loading a configuration use file dialogs of their own while the test runs. The next
// row must still go to the file chosen at the test's start.
TEST_F(DiagFormTest, AConfigurationFileSavedDuringTheTestKeepsItsOwnName) {
    start_sensor_test("0", "dauer.csv");
    KonfigPage& p = *peer(form).konfig_page();
    fill_example_page(p);
    dialogs.answers.push_back(path("anlage.txt"));
    p.Button_SP_KONFIG->click();
    dialogs.answers.push_back(path("anlage.txt"));
    p.Button_LADE_KONFIG->click();
    device->send_to_pc(frame(19, {1, 2, 3, 4, 5, 6, 0}));
    ticks(1);
    EXPECT_EQ(read_file_bytes(path("anlage.txt")).count('\n'), 1);
    // The header and the one answer; had the row gone to the other file, anlage.txt would have two
    // lines and this one would have one.
    EXPECT_EQ(read_file_bytes(path("dauer.csv")).count('\n'), 2);
    EXPECT_EQ(peer(form).sensor_test()->log_file(), path("dauer.csv"));
}

TEST_F(DiagFormTest, AHeaderThatCannotBeWrittenLeavesTheTestOff) {
    // The folder "fehlt" does not exist in the temporary directory, so creating the file fails.
    // The header is written before the first request, which is why the device has heard nothing.
    start_sensor_test("30", "fehlt/dauer.csv");
    EXPECT_EQ(dialogs.errors(), std::vector<QString>{"Pfad nicht gefunden."});
    EXPECT_FALSE(peer(form).sensor_test()->running());
    EXPECT_EQ(sp().L_aktiv->text(), "nicht aktiv");
    EXPECT_TRUE(device->from_pc.empty());

    // The reception test follows the same order. The errors add up over the whole test, so two are
    // expected here.
    dialogs.answers.push_back(path("fehlt/empfang.csv"));
    ep().reception_test_button->click();
    EXPECT_EQ(dialogs.errors().size(), 2u);
    EXPECT_FALSE(peer(form).empfang_test()->running());
    EXPECT_EQ(ep().reception_state_label->text(), "nicht aktiv");
}

TEST_F(DiagFormTest, ReceptionTestShowsAndLogsEveryXcode) {
    const QByteArray header = "Empfangener Code;Befehlsart;Bekannter Code;Datum;Uhrzeit\r\n";
    // The code follows the first payload byte, low byte first, and is shown as nine pairs of bits:
    // 01 is u, 10 is o, 11 is + and 00 is -. Byte 1 gives u, byte 0 gives ---- and 86, which is 01
    // 01 01 10, gives uuuo: together u----uuuo.
    device->send_to_pc(frame(12, {1, 86, 0, 1}));
    ticks(1);  // the test is off: nothing happens
    EXPECT_TRUE(empfang().isEmpty());
    EXPECT_EQ(ep().Edit_empfangX->text(), "");

    dialogs.answers.push_back(path("empfang.csv"));
    ep().reception_test_button->click();
    EXPECT_EQ(ep().reception_state_label->text(), "aktiv");
    EXPECT_EQ(shown_caption(ep().reception_test_button), "Empfangsdauertest beenden");
    // The start asks for the configuration, since the names of known codes come from it.
    EXPECT_EQ(device->from_pc, frame(0x97));
    EXPECT_EQ(senden(), QStringList({"Sende Get Konfig ZK3"}));
    EXPECT_EQ(read_file_bytes(path("empfang.csv")), header);

    // No configuration yet: the code is unknown.
    device->send_to_pc(frame(12, {2, 86, 0, 1}));
    ticks(1);
    // The configuration arrives (row NO has 01005A), then the same code again.
    std::vector<std::uint8_t> konfig(96, 0);
    // Low byte first: 5A, 00, 01 make the code 01005A. The X-code has 86, which is 56 in hex, in
    // the place of 5A, so the low four bits differ and the row is still found as "Nord Oben".
    konfig[0] = 0x5A;
    konfig[2] = 0x01;
    device->send_to_pc(frame(18, konfig));
    // Both frames are handled in the same tick in the order they came, so the configuration is
    // already in use when the code is looked up.
    device->send_to_pc(frame(12, {3, 86, 0, 1}));
    ticks(1);
    EXPECT_TRUE(dialogs.messages().empty());
    // The pane names the known code before the command; the file has them the other way round.
    EXPECT_EQ(empfang(),
              QStringList({"Protkoll empfangen: |u----uuuo| ,unbekannt,Wind stark," + kStamp,
                           "tele_send_konfig_ZK3 empfangen ",
                           "Protkoll empfangen: |u----uuuo| ,Nord Oben,Wind stark," + kStamp}));
    EXPECT_EQ(read_file_bytes(path("empfang.csv")),
              header +
                  "|u----uuuo|;Wind stark;unbekannt;15.12.2026;10:11:12\r\n"
                  "|u----uuuo|;Wind stark;Nord Oben;15.12.2026;10:11:12\r\n");
    EXPECT_EQ(ep().Edit_empfangX->text(), "u----uuuo");
    EXPECT_EQ(ep().Edit_befehl->text(), "Wind stark");
    EXPECT_EQ(ep().Edit_Sensor->text(), "Nord Oben");

    ep().reception_test_button->click();
    EXPECT_EQ(ep().reception_state_label->text(), "nicht aktiv");
    // Sent after the stop, this code must leave the pane at its three lines.
    device->send_to_pc(frame(12, {4, 80, 0, 1}));
    ticks(1);
    EXPECT_EQ(empfang().size(), 3);
}

TEST_F(DiagFormTest, AnXcodeWhoseRowCannotBeWrittenIsShownLoggedAndReported) {
    dialogs.answers.push_back(dir.filePath("x.csv"));
    ep().reception_test_button->click();
    // The test has to be running with its header written before the disk is made full; otherwise
    // the start would fail and no row would be tried.
    ASSERT_TRUE(peer(form).empfang_test()->running());
    device->send_to_pc(frame(12, {1, 86, 0, 1}));
    // 0x5D is 01 01 11 01, which ends the shown code with uu+u and reads as "Kein Regen".
    device->send_to_pc(frame(12, {2, 0x5D, 0, 1}));
    const FullDisk full;
    ticks(1);
    // One box for the run of failures, both rows counted as not written.
    EXPECT_EQ(dialogs.errors(), std::vector<QString>(1, "Disk voll."));
    EXPECT_EQ(peer(form).empfang_test()->rows().not_written(), 2u);
    // A row that cannot be written does not hold back the display: the page has the last code, the
    // pane has both.
    EXPECT_EQ(ep().Edit_empfangX->text(), "u----uu+u");
    EXPECT_EQ(ep().Edit_befehl->text(), "Kein Regen");
    EXPECT_EQ(empfang(),
              QStringList({"Protkoll empfangen: |u----uuuo| ,unbekannt,Wind stark," + kStamp,
                           "Protkoll empfangen: |u----uu+u| ,unbekannt,Kein Regen," + kStamp}));
    // A failed write does not end the test.
    EXPECT_TRUE(peer(form).empfang_test()->running());
}

// A FIFO or a device as the CSV file of a test is refused at once with a
// message naming it: nothing blocks and the test stays off.
TEST_F(DiagFormTest, AFifoOrADeviceIsNoLogFileAndNothingBlocks) {
    // The null device is tried in any case, the FIFO only where one can be made.
    QStringList targets{null_device()};
    if (const QString fifo = dir.filePath("fifo.csv"); make_fifo(fifo)) targets << fifo;
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        dialogs.answers.push_back(target);
        ep().reception_test_button->click();
        EXPECT_FALSE(peer(form).empfang_test()->running());
        // Errors add up over the loop, so the last one is compared, once after each button.
        EXPECT_EQ(dialogs.errors().back(), "Keine gewöhnliche Datei: " + target + ".");
        dialogs.answers.push_back(target);
        peer(form).sensor_page()->bt_ZK3_DT->click();
        EXPECT_FALSE(peer(form).sensor_test()->running());
        EXPECT_EQ(dialogs.errors().back(), "Keine gewöhnliche Datei: " + target + ".");
    }
}

TEST_F(ConnectedFormTest, BothTestsRunAtOnceAgainstTheControllerEachIntoItsOwnFile) {
    QTemporaryDir dir;
    model.set_xcode_interval_ms(500);
    // Interval 0 asks for a status in every tick, which gives the sensor test as much traffic as
    // it can have while the X-codes come in between.
    peer(form).sensor_page()->Edit_AInt->setText("0");
    dialogs.answers.push_back(dir.filePath("sensor.csv"));
    peer(form).sensor_page()->bt_ZK3_DT->click();
    dialogs.answers.push_back(dir.filePath("empfang.csv"));
    peer(form).reception_page()->reception_test_button->click();
    run(200);  // ten seconds
    peer(form).sensor_page()->bt_ZK3_DT->click();
    peer(form).reception_page()->reception_test_button->click();
    // Ten more ticks let the answer to the last request arrive after both tests have ended.
    run(10);

    // The two file dialogs only: the answer to the test's last request comes
    // after the stop and is logged as outside the test, but asks for no box.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(empfang().back(), "tele_send_sensorstatus empfangen ");
    // Every row ends with a line end, so split() leaves one empty piece at the back; the sizes
    // below subtract it.
    const QList<QByteArray> sensor = read_file_bytes(dir.filePath("sensor.csv")).split('\n');
    const QList<QByteArray> empfang_rows = read_file_bytes(dir.filePath("empfang.csv")).split('\n');
    // One request per tick, each answered: 200 rows and the header.
    EXPECT_EQ(sensor.size() - 1, 201);
    for (const QByteArray& row : sensor.mid(1, 200))
        EXPECT_EQ(row.count(';'), 20) << row.toStdString();
    // A report every 500 ms: the twentieth comes with the last tick, after the stop.
    EXPECT_EQ(empfang_rows.size() - 1, 1 + 19);
    // The model's codes must all be known from the configuration that the reception test fetched
    // at its start, so "unbekannt" must not occur.
    for (const QByteArray& row : empfang_rows.mid(1, 19)) {
        EXPECT_EQ(row.count(';'), 4);
        EXPECT_FALSE(row.contains("unbekannt")) << row.toStdString();
    }
}

}  // namespace

namespace {

TEST_F(DiagFormTest, BoxesAskedForWhileAFileDialogIsOpenWaitForIt) {
    bool in_dialog = false;
    // Runs while a scripted dialog is open, standing in for the events that a modal dialog lets
    // through.
    dialogs.while_open = [&] {
        // The two message boxes that follow come through here as well and must not send another
        // status.
        if (dialogs.shown.back().kind != ScriptedDialogs::Kind::Save) return;
        in_dialog = true;
        device->send_to_pc(frame(19, {1, 0, 0, 0, 0, 0, 0}));
        form->tick();
        // The file dialog is the one entry so far; the status was handled in this tick, but its
        // box has to wait.
        EXPECT_EQ(dialogs.shown.size(), 1u) << "no box over the file dialog";
        in_dialog = false;
    };
    // An empty answer cancels the dialog, which leads to the last of the three entries below.
    dialogs.answers.push_back(std::nullopt);
    sp().bt_ZK3_DT->click();
    EXPECT_FALSE(in_dialog);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // The waiting box opens first, ahead of the message that the cancelled dialog causes.
    EXPECT_EQ(dialogs.shown[1].text, kGeladen);
    EXPECT_EQ(dialogs.shown[2].text, "Der Speicherort wurde nicht vollständig eingestellt!!");
}

TEST_F(DiagFormTest, TheReadingsOnScreenCarryTheirTime) {
    auto* stand = form->findChild<QLabel*>(QStringLiteral("SensorStand"));
    // The label is looked up by its object name and must be the same object as the page's member.
    ASSERT_EQ(stand, sp().stand);
    EXPECT_TRUE(stand->text().isEmpty()) << "nothing read yet";
    device->send_to_pc(frame(19, {5, 12, 40, 3, 0, 17, 144}));
    ticks(1);
    EXPECT_EQ(stand->text(), "Stand 10:11:12");
}

// However many answers come while "Daten erfolgreich geladen!" is open or
// waiting, one box says it; the page and the panes show every answer.
TEST_F(DiagFormTest, AControllerSendingUnaskedQueuesOneBoxAtATime) {
    int opened = 0;
    dialogs.while_open = [&] {
        // Only the first opening feeds the forty answers; otherwise each later box would bring a
        // new flood.
        if (opened++ != 0) return;
        for (int i = 1; i <= 40; ++i) {
            // The wind value counts from 1 to 40, so a page that shows 40 has kept up with the
            // last answer.
            device->send_to_pc(frame(19, {1, static_cast<std::uint8_t>(i), 2, 3, 4, 5, 0}));
            form->tick();
        }
    };
    // Twenty in one tick: one box waits.
    for (int i = 0; i < 20; ++i) device->send_to_pc(frame(19, {1, 0, 2, 3, 4, 5, 0}));
    // This tick handles the twenty answers but opens nothing, which separates the queuing of the
    // box from its opening.
    peer(form).main_tick();
    EXPECT_TRUE(dialogs.shown.empty());
    form->tick();  // the box opens; forty more arrive while it is open
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
    EXPECT_EQ(sp().Edit_Windspeed->text(), "40") << "the page shows the last answer";
    // Twenty before the box and forty during it make sixty, in the pane and in the chart alike:
    // merging the boxes must not drop answers.
    EXPECT_EQ(empfang().count("tele_send_sensorstatus empfangen "), 60);
    EXPECT_EQ(sp().chart->series().readings().size(), 60u);
    // A second box queued by the forty answers would open in one of these ticks.
    ticks(3);
    EXPECT_EQ(dialogs.messages().size(), 1u);

    // Once it is closed, the next answer has its box again.
    device->send_to_pc(frame(19, {1, 41, 2, 3, 4, 5, 0}));
    ticks(1);
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

// The answer to the test's own last request that comes after "Dauertest
// beenden" is logged as any answer but opens no box; one that nobody asked
// for later, and the button's answer, still do.
TEST_F(ConnectedFormTest, ALateAnswerToTheStoppedTestOpensNoBoxTheButtonsAnswerDoes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dauer.csv"));
    // At 50 ms a tick, 800 ms are sixteen ticks. The answer is therefore still on its way when the
    // test is stopped after two, and the thirty ticks that follow are enough for it to arrive.
    model.faults.delay_ms = 800;
    auto& sp = *peer(form).sensor_page();
    const auto received = [&] { return empfang().count("tele_send_sensorstatus empfangen "); };
    // With thirty seconds between requests, the one sent at the start is the only one the test
    // makes here.
    sp.Edit_AInt->setText(QStringLiteral("30"));
    dialogs.answers.push_back(file);
    sp.bt_ZK3_DT->click();  // the start's request goes out
    run(2);
    sp.bt_ZK3_DT->click();
    ASSERT_FALSE(peer(form).sensor_test()->running());
    run(30);
    EXPECT_EQ(received(), 1) << "the late answer is logged";
    EXPECT_FALSE(sp.Edit_Windspeed->text().isEmpty()) << "and shown";
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(read_file_bytes(file).count("\r\n"), 1) << "only the header: the test had ended";

    // Past the answer watch's time, an answer nobody asked for has its box.
    device->send_to_pc(frame(19, {1, 2, 3, 4, 5, 6, 0}));
    run(1);
    EXPECT_EQ(received(), 2);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});

    // The button's answer is delayed by the same 800 ms. It counts as asked for by the user, so it
    // brings the second box.
    sp.Bt_get_sensordaten->click();
    run(30);
    EXPECT_EQ(received(), 3);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>(2, kGeladen));
}

}  // namespace
