// The window as a technician uses it on Windows: its own 50 ms timer and
// event loop, the serial backend on a COM port, and the controller simulator
// at the other end of the line. tools/windows/test.sh runs it under Wine with
// zk3sim's pseudo-terminal as the port named by ZK3_TEST_PORT.

#include "config/ui/konfig_page.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "support/wait_until.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class FormOnComTest : public ::testing::Test {
  protected:
    std::unique_ptr<Wsc32> sio;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> form;

    void SetUp() override {
        const QString port = qEnvironmentVariable("ZK3_TEST_PORT");
        ASSERT_FALSE(port.isEmpty()) << "ZK3_TEST_PORT names the port of the simulator";
        sio = make_serial_wsc32({port});
        form = std::make_unique<TFormMain>(*sio, dialogs);
        form->show();
        ASSERT_TRUE(search_until_connected(*form))
            << peer(form).connection_label()->text().toStdString();
        dialogs.shown.clear();  // the boxes of a failed search
        // Answers the search left unread are not this test's.
        wait_until([] { return false; }, 300);
        peer(form).MemoEmpfang()->clear();
    }
    void TearDown() override { form.reset(); }
    QStringList empfang() const { return pane_lines(peer(form).MemoEmpfang()); }
};

TEST_F(FormOnComTest, ReadsTheVersionTheErrorMemoryAndTheSensorStatus) {
    SensorPage& s = *peer(form).sensor_page();
    s.bt_get_prg_version->click();
    ASSERT_TRUE(wait_until([&] { return !s.Edit_prg_version->text().isEmpty(); }));
    EXPECT_EQ(s.Edit_prg_version->text(), "ZK3 V1.07");
    s.error_memory_button->click();
    ASSERT_TRUE(wait_until([&] { return !s.error_memory_edit->text().isEmpty(); }));
    EXPECT_EQ(s.error_memory_edit->text(), "Kein Fehler");
    s.Bt_get_sensordaten->click();
    ASSERT_TRUE(
        wait_until([&] { return empfang().contains("tele_send_sensorstatus empfangen "); }));
    EXPECT_FALSE(s.Edit_Windspeed->text().isEmpty());
    EXPECT_FALSE(s.Edit_Regenmeldung->text().isEmpty());
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(FormOnComTest, AConfigurationSentComesBackAsSent) {
    KonfigPage& p = *peer(form).konfig_page();
    fill_round_trip_page(p);
    p.bt_konfig_senden->click();
    ASSERT_TRUE(wait_until([&] { return empfang().contains("ACK-Telegramm empfangen."); }));

    spoil_round_trip_page(p);
    p.bt_get_KonfigZK3->click();
    ASSERT_TRUE(wait_until([&] { return !dialogs.messages().empty(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{"Daten erfolgreich geladen!"});
    for (int z = 0; z < 12; ++z) EXPECT_EQ(p.SW_xx[z]->text(), QString::number(100 + z));
    EXPECT_EQ(p.xx_A[5][2]->currentText(), "u");
    EXPECT_FALSE(p.CB_ETNET->isChecked());
    EXPECT_EQ(p.SW_Sturm->text(), "45");
    EXPECT_EQ(p.VZ_Wind->text(), "12");
}

// Thirty seconds of the continuous sensor test at one request a second: a
// row per answer, in the file's format, the last one as the page shows it.
TEST_F(FormOnComTest, TheSensorTestWritesARowASecondForThirtySeconds) {
    QTemporaryDir dir;
    const QString csv = dir.filePath("sensor.csv");
    SensorPage& s = *peer(form).sensor_page();
    s.Edit_AInt->setText("1");
    dialogs.answers.push_back(csv);
    s.bt_ZK3_DT->click();
    QElapsedTimer run;
    run.start();
    wait_until([&] { return run.elapsed() >= 30000; }, 31000);
    s.bt_ZK3_DT->click();
    const QByteArray bytes = read_file_bytes(csv);
    const QList<QByteArray> rows = bytes.split('\n');
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // The header, a row for each of the 30 s, the empty piece after the last line end.
    EXPECT_GE(rows.size(), 1 + 29 + 1);
    EXPECT_LE(rows.size(), 1 + 31 + 1);
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[i].endsWith('\r'));
        EXPECT_EQ(rows[i].count(';'), 20);
    }
    const QList<QByteArray> last = rows[rows.size() - 2].chopped(1).split(';');
    EXPECT_EQ(QString::fromLatin1(last[1]), s.Edit_Windspeed->text());
    EXPECT_TRUE(dialogs.errors().empty());
}

}  // namespace
