// The window as it runs: its own 50 ms timer and event loop, the serial
// backend on a pseudo-terminal, and zk3sim at the other end.

#include "app/lamp.h"
#include "config/ui/konfig_page.h"
#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_chart.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Setup starts the simulator, then the serial backend on the port it names, then the window; a
// test body begins with the line connected and no boxes left from the search.
class FormOnPtyTest : public ::testing::Test {
  protected:
    QProcess sim;
    std::unique_ptr<Wsc32> sio;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> form;
    // SetUp reads this once, when it starts the simulator, so a derived fixture has to set it in
    // its constructor; a later change does not reach the running process.
    int xcode_interval_ms = 300;

    void SetUp() override {
        sim.start(QStringLiteral(ZK3SIM_PATH),
                  {QStringLiteral("--xcode-interval-ms"), QString::number(xcode_interval_ms)});
        // Waiting for NotRunning as well ends the wait as soon as the simulator exits or fails to
        // start, and the next assertion then shows its error output.
        ASSERT_TRUE(
            wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(sim.canReadLine()) << sim.readAllStandardError().toStdString();
        // The simulator's first output line names its pseudo-terminal. The variable is set just
        // while the backend is made, so the port comes from it and later tests in the same process
        // do not inherit it.
        qputenv("ZK3_PORTS", sim.readLine().trimmed());
        sio = make_serial_wsc32();
        qunsetenv("ZK3_PORTS");
        form = std::make_unique<TFormMain>(*sio, dialogs);
        form->show();
        ASSERT_TRUE(search_until_connected(*form))
            << peer(form).connection_label()->text().toStdString();
        dialogs.shown.clear();  // the boxes of a failed search
    }
    void TearDown() override {
        // The window goes first: it holds a reference to the backend and would otherwise still be
        // running when the simulator drops the line.
        form.reset();
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QStringList empfang() const { return pane_lines(peer(form).MemoEmpfang()); }
};

class IdleFormOnPtyTest : public FormOnPtyTest {
  protected:
    // One report every 1.5 s leaves a gap in which the timer can come to rest.
    IdleFormOnPtyTest() { xcode_interval_ms = 1500; }
    void SetUp() override {
        FormOnPtyTest::SetUp();
        // Resting is switched on after the base setup, so the search for the controller still runs
        // with the timer as usual.
        form->rest_when_idle(true);
    }
};

TEST_F(FormOnPtyTest, AConfigurationSentComesBackAsSent) {
    KonfigPage& p = *peer(form).konfig_page();
    fill_round_trip_page(p);
    p.bt_konfig_senden->click();
    ASSERT_TRUE(wait_until([&] { return empfang().contains("ACK-Telegramm empfangen."); }));

    spoil_round_trip_page(p);
    p.bt_get_KonfigZK3->click();
    ASSERT_TRUE(wait_until([&] { return empfang().contains("tele_send_konfig_ZK3 empfangen "); }));
    ASSERT_TRUE(wait_until([&] { return !dialogs.messages().empty(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{"Daten erfolgreich geladen!"});
    EXPECT_EQ(p.SW_xx[0]->text(), "100");
    EXPECT_EQ(p.SW_xx[11]->text(), "111");
    EXPECT_EQ(p.xx_A[5][2]->currentText(), "u");
    EXPECT_FALSE(p.CB_ETNET->isChecked());
    EXPECT_EQ(p.VZ_Wind->text(), "12");
}

TEST_F(FormOnPtyTest, BothTestsWriteRowsAsTheSimulatorAnswers) {
    QTemporaryDir dir;
    peer(form).sensor_page()->Edit_AInt->setText("0");
    // The file name is queued before the click, because the click opens the dialog that takes it.
    dialogs.answers.push_back(dir.filePath("sensor.csv"));
    peer(form).sensor_page()->bt_ZK3_DT->click();
    dialogs.answers.push_back(dir.filePath("empfang.csv"));
    peer(form).reception_page()->reception_test_button->click();
    // Counts line ends less the one of the header, so a file with a header and ten rows gives 10.
    auto rows = [&](const char* name) {
        return read_file_bytes(dir.filePath(QString::fromLatin1(name))).count('\n') - 1;
    };
    EXPECT_TRUE(wait_until([&] { return rows("sensor.csv") >= 10 && rows("empfang.csv") >= 3; }))
        << rows("sensor.csv") << " " << rows("empfang.csv");
    peer(form).sensor_page()->bt_ZK3_DT->click();
    peer(form).reception_page()->reception_test_button->click();
    EXPECT_FALSE(peer(form).reception_page()->Edit_empfangX->text().isEmpty());
    EXPECT_NE(peer(form).reception_page()->Edit_Sensor->text(), "unbekannt");
    EXPECT_TRUE(dialogs.errors().empty());
}

// Between the controller's reports the window's timer rests; each report
// wakes it, and the tick that takes the report lights the activity lamp.
TEST_F(IdleFormOnPtyTest, TheTimerRestsBetweenReportsAndTheirBytesWakeIt) {
    const QTimer& timer = *peer(form).main_timer();
    const Lamp& lamp = *peer(form).activity_lamp();
    // The second round shows that the timer goes back to rest after a report has woken it.
    for (int report = 0; report < 2; ++report) {
        SCOPED_TRACE(report);
        ASSERT_TRUE(wait_until([&] { return !timer.isActive(); }));
        EXPECT_EQ(lamp.fill(), QColor(Qt::white));
        ASSERT_TRUE(wait_until([&] { return lamp.fill() == QColor(Qt::yellow); }));
    }
}

// The chart's time goes on while the timer rests: a reading a second later
// lies a second later on the chart.
TEST_F(IdleFormOnPtyTest, TheChartsTimeGoesOnWhileTheTimerRests) {
    const QTimer& timer = *peer(form).main_timer();
    const SensorSeries& series = peer(form).sensor_page()->chart->series();
    QPushButton* get_reading = peer(form).sensor_page()->Bt_get_sensordaten;
    get_reading->click();
    ASSERT_TRUE(wait_until([&] { return series.readings().size() == 1; }));
    ASSERT_TRUE(wait_until([&] { return !timer.isActive(); }));
    QElapsedTimer rested;
    rested.start();
    // The event loop keeps running during this second, so reports may still wake the timer; the
    // test needs it to have rested for part of the time, not throughout.
    wait_until([&] { return rested.elapsed() >= 1000; });
    get_reading->click();
    ASSERT_TRUE(wait_until([&] { return series.readings().size() == 2; }));
    // At 50 ms a tick, 1000 ms are 20 ticks. If time stood still while the timer rests, the
    // difference would fall short of that.
    EXPECT_GE(series.readings()[1].tick - series.readings()[0].tick, 20u);
}

}  // namespace
