// The guided sensor check in the window, against the controller model whose
// weather the test holds through zk3sim's control lines.

#include "app/sensor_check_control.h"
#include "diag/endurance_test.h"
#include "diag/ui/sensor_check_dialog.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "sim/sim_control.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class SensorCheckFormTest : public ConnectedFormTest {
  protected:
    SensorPage& sp() { return *peer(form).sensor_page(); }
    SensorCheckControl& control() { return peer(form).sensor().check(); }
    SensorCheckDialog& dialog() { return *control().dialog(); }
    void hold(const char* line) {
        ASSERT_TRUE(apply_control_line(model, QString::fromLatin1(line)).ok) << line;
    }
    QString verdict(int step) { return dialog().results->item(step, 1)->text(); }
    int sensor_requests() const {
        return static_cast<int>(senden().filter(QStringLiteral("Sende Get Sensorstatus")).size());
    }
};

TEST_F(SensorCheckFormTest, TheDialogLeadsThroughEveryStepWithoutABox) {
    for (const char* line :
         {"wind 3", "direction 1", "rain 0", "sun N 60", "sun O 60", "sun S 60", "sun W 60"})
        hold(line);
    sp().bt_sensorpruefung->click();
    ASSERT_NE(control().dialog(), nullptr);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_FALSE(dialog().isModal());
    EXPECT_EQ(dialog().step_label->text(), "Bereit");
    dialog().start_button->click();
    run(3);
    EXPECT_EQ(dialog().step_label->text(), "Schritt 1 von 7: Windrad");
    EXPECT_EQ(dialog().instruction_label->text(), "Das Windrad drehen.");
    EXPECT_EQ(dialog().value_label->text(), "3 km/h");
    EXPECT_EQ(dialog().target_label->text(), "mind. 10 km/h");
    EXPECT_EQ(dialog().time_label->text(), "60 s");
    EXPECT_FALSE(sp().bt_ZK3_DT->isEnabled());
    EXPECT_EQ(sp().bt_ZK3_DT->toolTip(), SensorCheckControl::kSensorTestBlocked);

    hold("wind 25");
    run(21);
    EXPECT_EQ(verdict(0), "bestanden");
    for (const char* d :
         {"direction 2", "direction 3", "direction 4", "direction 5", "direction 6"}) {
        hold(d);
        run(20);
    }
    EXPECT_EQ(verdict(1), "bestanden");
    run(25);
    EXPECT_EQ(dialog().value_label->text(), "Regenmeldung Nein");
    EXPECT_EQ(dialog().time_label->text(), "59 s");
    // ZK3_CHECK_SNAPSHOT=<file.png>: the dialog during a step, for the documentation.
    if (const QString snapshot = qEnvironmentVariable("ZK3_CHECK_SNAPSHOT"); !snapshot.isEmpty())
        dialog().grab().save(snapshot);
    hold("rain 1");
    run(20);
    EXPECT_EQ(verdict(2), "bestanden");
    for (const char* facade : {"sun N 0", "sun O 0", "sun S 0", "sun W 0"}) {
        run(20);  // the step's first reading, then the hand over the sensor
        hold(facade);
        run(20);
    }
    EXPECT_FALSE(control().running());
    EXPECT_EQ(dialog().step_label->text(), "Alle Schritte bestanden");
    for (int step = 0; step < kCheckSteps; ++step) EXPECT_EQ(verdict(step), "bestanden") << step;
    EXPECT_EQ(dialog().results->item(6, 0)->text(), "Sonne West");
    EXPECT_EQ(dialog().results->item(6, 3)->text(), "60 klx");
    EXPECT_EQ(dialog().results->item(6, 4)->text(), "0 klx");
    // Every answer is the check's own: shown on the page, no box.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(sp().Edit_SO_WU->text(), "0");
    EXPECT_EQ(empfang().count(QStringLiteral("tele_send_sensorstatus empfangen ")),
              sensor_requests());
    EXPECT_TRUE(sp().bt_ZK3_DT->isEnabled());

    // The results as a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pruefung.csv"));
    dialogs.answers.push_back(path);
    dialog().save_button->click();
    const QStringList rows = from_windows1252(read_file_bytes(path)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 9);  // header, seven steps, the end of the last line
    EXPECT_EQ(rows[1], "Windrad;bestanden;mind. 10 km/h;3 km/h;25 km/h;1;;15.12.2026;10:11:12");
}

TEST_F(SensorCheckFormTest, ClosingTheDialogEndsTheCheck) {
    sp().bt_sensorpruefung->click();
    dialog().start_button->click();
    run(30);
    dialog().note_edit->setText(QStringLiteral("kein Wind heute"));
    dialog().skip_button->click();
    EXPECT_EQ(verdict(0), "übersprungen");
    EXPECT_EQ(dialog().results->item(0, 5)->text(), "kein Wind heute");
    run(5);
    dialog().close_button->click();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_FALSE(control().running());
    EXPECT_EQ(verdict(1), "abgebrochen");
    const int asked = sensor_requests();
    run(100);
    EXPECT_EQ(sensor_requests(), asked);
    EXPECT_TRUE(sp().bt_ZK3_DT->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SensorCheckFormTest, TheCheckWaitsForTheSensorTestAndTheButtonSaysWhy) {
    QTemporaryDir dir;
    sp().Edit_AInt->setText(QStringLiteral("1"));
    dialogs.answers.push_back(dir.filePath(QStringLiteral("dauertest.csv")));
    sp().bt_ZK3_DT->click();
    ASSERT_TRUE(peer(form).sensor_test()->running());
    EXPECT_FALSE(sp().bt_sensorpruefung->isEnabled());
    EXPECT_EQ(sp().bt_sensorpruefung->toolTip(),
              "Die Sensorprüfung ist nicht möglich, solange der Dauertest läuft.");

    sp().bt_ZK3_DT->click();  // stopped
    EXPECT_TRUE(sp().bt_sensorpruefung->isEnabled());
    sp().bt_sensorpruefung->click();
    EXPECT_TRUE(dialog().start_button->isEnabled());
    EXPECT_FALSE(dialog().blocked_label->isVisible());
    dialogs.answers.push_back(dir.filePath(QStringLiteral("dauertest.csv")));
    sp().bt_ZK3_DT->click();  // started again while the dialog is open
    EXPECT_FALSE(dialog().start_button->isEnabled());
    EXPECT_EQ(dialog().blocked_label->text(), SensorCheckControl::kBlockedBySensorTest);
}

}  // namespace
