// The window as it runs: its own 50 ms timer and event loop, the serial
// backend on a pseudo-terminal, and zk3sim at the other end.

#include "config/konfig_page.h"
#include "diag/dauertest.h"
#include "diag/empfang_page.h"
#include "diag/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Runs the event loop until the condition holds or the deadline passes.
bool wait_until(const std::function<bool()>& done, int deadline_ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadline_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class FormOnPtyTest : public ::testing::Test {
  protected:
    QProcess sim;
    std::unique_ptr<Wsc32> sio;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> form;

    void SetUp() override {
        sim.start(QStringLiteral(ZK3SIM_PATH),
                  {QStringLiteral("--xcode-interval-ms"), QStringLiteral("300")});
        ASSERT_TRUE(
            wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(sim.canReadLine()) << sim.readAllStandardError().toStdString();
        qputenv("ZK3_PORTS", sim.readLine().trimmed());
        sio = make_serial_wsc32();
        qunsetenv("ZK3_PORTS");
        form = std::make_unique<TFormMain>(*sio, dialogs);
        form->show();
        ASSERT_TRUE(wait_until([&] { return peer(form).connection().done(); }));
        ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
    }
    void TearDown() override {
        form.reset();
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QStringList empfang() const { return pane_lines(peer(form).MemoEmpfang()); }
};

TEST_F(FormOnPtyTest, AConfigurationSentComesBackAsSent) {
    KonfigPage& p = *peer(form).konfig_page();
    for (int z = 0; z < 12; ++z) {
        p.SW_xx[z]->setText(QString::number(100 + z));
        p.VZ_OUT_xx[z]->setText("3");
        p.VZ_IN_xx[z]->setText("4");
        p.SW_WI_xx[z]->setText("30");
    }
    p.SW_Sturm->setText("45");
    p.VZ_Wind->setText("12");
    p.xx_A[5][2]->setCurrentIndex(3);
    p.CB_ETNET->setChecked(false);
    p.bt_konfig_senden->click();
    ASSERT_TRUE(wait_until([&] { return empfang().contains("ACK-Telegramm empfangen."); }));

    p.SW_xx[0]->setText("1");
    p.xx_A[5][2]->setCurrentIndex(0);
    p.CB_ETNET->setChecked(true);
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
    dialogs.answers.push_back(dir.filePath("sensor.csv"));
    peer(form).sensor_page()->bt_ZK3_DT->click();
    dialogs.answers.push_back(dir.filePath("empfang.csv"));
    peer(form).empfang_page()->reception_test_button->click();
    auto rows = [&](const char* name) {
        return read_file_bytes(dir.filePath(QString::fromLatin1(name))).count('\n') - 1;
    };
    EXPECT_TRUE(wait_until([&] { return rows("sensor.csv") >= 10 && rows("empfang.csv") >= 3; }))
        << rows("sensor.csv") << " " << rows("empfang.csv");
    peer(form).sensor_page()->bt_ZK3_DT->click();
    peer(form).empfang_page()->reception_test_button->click();
    EXPECT_FALSE(peer(form).empfang_page()->Edit_empfangX->text().isEmpty());
    EXPECT_NE(peer(form).empfang_page()->Edit_Sensor->text(), "unbekannt");
    EXPECT_TRUE(dialogs.errors().empty());
}

}  // namespace
