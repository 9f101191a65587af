// The guided sensor check in the window, against the controller model whose
// weather the test holds through zk3sim's control lines.

#include "app/sensor_check_control.h"
#include "diag/endurance_test.h"
#include "diag/ui/sensor_check_dialog.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "sim/sim_control.h"
#include "support/captions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Shared access to the check behind the sensor page. Each accessor asks the form anew, so nothing
// here goes stale when the dialog opens. dialog() dereferences the control's pointer, so a test
// has to click bt_sensorpruefung before it uses dialog(), verdict(), note() or reason().
class SensorCheckFormTest : public ConnectedFormTest {
  protected:
    SensorPage& sp() { return *peer(form).sensor_page(); }
    SensorCheckControl& control() { return peer(form).sensor().check(); }
    SensorCheckDialog& dialog() { return *control().dialog(); }
    // The ASSERT in here leaves only hold(), not the test that called it. A line the model rejects
    // is recorded as a failure with its text, and the test then goes on with the old weather.
    void hold(const char* line) {
        ASSERT_TRUE(apply_control_line(model, QString::fromLatin1(line)).ok) << line;
    }
    // Rows are the steps counted from 0, while the dialog's label counts from 1. The columns 1, 5
    // and 6 used by these three helpers are pinned by the header check in
    // EnterSkipsTheStepAndNeverStartsTheCheck; moving a column means changing both.
    QString verdict(int step) { return dialog().results->item(step, 1)->text(); }
    QString note(int step) { return dialog().results->item(step, 5)->text(); }
    QString reason(int step) { return dialog().results->item(step, 6)->text(); }
    int sensor_requests() const {
        return static_cast<int>(senden().filter(QStringLiteral("Sende Get Sensorstatus")).size());
    }
    // Enter as the keyboard gives it to the widget with the focus.
    static void press_enter(QWidget* w) {
        // sendEvent delivers the press at once and without real focus, so the tests need no active
        // window. A key the widget ignores is passed on to its parents, which is how Enter can
        // reach the dialog from a table or a field.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    // Only yes/no questions are kept, in the order asked. Messages and other boxes are left out,
    // so a test can compare the whole list.
    std::vector<QString> questions() const {
        std::vector<QString> asked;
        for (const auto& box : dialogs.shown)
            if (box.kind == ScriptedDialogs::Kind::Question) asked.push_back(box.text);
        return asked;
    }
};

TEST_F(SensorCheckFormTest, TheDialogLeadsThroughEveryStepWithoutABox) {
    // The start weather must leave each step room to pass: little wind, a dry rain sensor and 60
    // on every facade, so that covering a sensor shows as a clear drop.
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
    // Until the step has its start value the target can only be given relative to it. After the
    // next run it becomes absolute: start value 3 plus 10 gives the 13 km/h checked below, and the
    // 25 held afterwards is well past that.
    EXPECT_EQ(dialog().target_label->text(), "mind. 10 km/h über dem Startwert");
    EXPECT_EQ(dialog().time_label->text(), "60 s");
    EXPECT_FALSE(sp().bt_ZK3_DT->isEnabled());
    // The endurance test is locked out as long as the check runs, and the tooltip has to give the
    // reason. The reverse lock is tested in the last test of this class.
    EXPECT_EQ(sp().bt_ZK3_DT->toolTip(), SensorCheckControl::kSensorTestBlocked);
    run(25);
    EXPECT_EQ(dialog().target_label->text(), "mind. 13 km/h");

    hold("wind 25");
    run(21);
    EXPECT_EQ(verdict(0), "bestanden");
    run(25);
    // The vane began at direction 1, which counts as seen, so these five make six different
    // directions by the time the verdict is read. Each one is held long enough to be picked up by
    // a reading before the next replaces it.
    for (const char* d :
         {"direction 2", "direction 3", "direction 4", "direction 5", "direction 6"}) {
        hold(d);
        run(21);
    }
    EXPECT_EQ(verdict(1), "bestanden");
    run(25);
    EXPECT_EQ(dialog().value_label->text(), "Regenmeldung Nein");
    // The countdown belongs to the step: it began again at 60 for the rain and has lost two
    // seconds during the run before.
    EXPECT_EQ(dialog().time_label->text(), "58 s");
    hold("rain 1");
    run(21);
    EXPECT_EQ(verdict(2), "bestanden");
    // The order N, O, S, W has to match the order of steps 4 to 7. Covering another facade than
    // the one under test would leave the current step waiting.
    for (const char* facade : {"sun N 0", "sun O 0", "sun S 0", "sun W 0"}) {
        run(25);  // the step's start value, then the hand over the sensor
        hold(facade);
        run(21);
    }
    EXPECT_FALSE(control().running());
    EXPECT_EQ(dialog().step_label->text(), "Alle Schritte bestanden");
    for (int step = 0; step < kCheckSteps; ++step) EXPECT_EQ(verdict(step), "bestanden") << step;
    // Row 6 is the seventh and last step. Its start value and its reached value show that the 60
    // from before the covering was kept and not overwritten by later readings.
    EXPECT_EQ(dialog().results->item(6, 0)->text(), "Sonne West");
    EXPECT_EQ(dialog().results->item(6, 3)->text(), "60 klx");
    EXPECT_EQ(dialog().results->item(6, 4)->text(), "0 klx");
    // Every answer is the check's own: shown on the page, no box.
    EXPECT_TRUE(dialogs.shown.empty());
    // The check's readings also fill the sensor page: all four facades are held at 0 by now.
    EXPECT_EQ(sp().Edit_SO_WU->text(), "0");
    // As many answers as requests, so none is left open or counted twice when the check ends by
    // itself.
    EXPECT_EQ(empfang().count(QStringLiteral("tele_send_sensorstatus empfangen ")),
              sensor_requests());
    EXPECT_TRUE(sp().bt_ZK3_DT->isEnabled());

    // The results as a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pruefung.csv"));
    // The file dialog takes its scripted answer during the click, so the path has to be queued
    // first.
    dialogs.answers.push_back(path);
    dialog().save_button->click();
    // The file is decoded as Windows-1252 before it is split. Each line ends in CRLF, the last one
    // too, which is why the split yields an empty ninth part.
    const QStringList rows = from_windows1252(read_file_bytes(path)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 9);  // header, seven steps, the end of the last line
    EXPECT_EQ(rows[1], "Windrad;bestanden;mind. 13 km/h;3 km/h;25 km/h;2;;15.12.2026;10:11:12;");
}

// A sensor that never moved, a start that cannot show the change and a
// controller gone silent, each as the technician reads it.
TEST_F(SensorCheckFormTest, TheVerdictsSayWhatFailedAndWhy) {
    for (const char* line :
         {"wind 3", "direction 3", "rain 1", "sun N 0", "sun O 30", "sun S 50", "sun W 50"})
        hold(line);
    sp().bt_sensorpruefung->click();
    // A short step time, because two of the steps below never pass and have to run out within
    // their run(200).
    dialog().step_time->setValue(10);
    dialog().start_button->click();
    run(25);
    hold("wind 20");
    run(21);
    run(200);  // the vane stuck at east
    run(200);  // the rain sensor wet all along
    run(25);   // dark north: at once
    hold("sun S 50");
    run(25);
    // The silence falls into the east step, whose start value of 30 would have been bright enough.
    // The step is given up as interrupted and the check moves on by itself.
    model.faults.silent = true;
    run(60);
    model.faults.silent = false;
    run(25);
    // The table below describes exactly this moment, with the south step under way, so the test
    // stops here if the timing has shifted. The target is half the start value: 50 gives at most
    // 25.
    ASSERT_EQ(dialog().step_label->text(), "Schritt 6 von 7: Sonne Süd");
    EXPECT_EQ(dialog().value_label->text(), "50 klx");
    EXPECT_EQ(dialog().target_label->text(), "höchstens 25 klx");
    // Verdict and reason for each step in order; there must be an entry for every one of the
    // kCheckSteps rows. A plain failure carries no reason, while a step that could not be judged
    // or was interrupted must say why.
    const std::pair<const char*, const char*> expected[] = {
        {"bestanden", ""},
        {"nicht bestanden", ""},
        {"nicht prüfbar", "der Regensensor war zu Beginn schon nass und ist nicht getrocknet"},
        {"nicht prüfbar", "Startwert 0 klx: zu dunkel, um das Abdecken zu sehen"},
        {"unterbrochen", "ZK3 antwortet nicht: keine Antwort seit 3 s"},
        {"läuft", ""},
        {"nicht geprüft", ""}};
    for (int step = 0; step < kCheckSteps; ++step) {
        EXPECT_EQ(verdict(step), QString::fromUtf8(expected[step].first)) << step;
        EXPECT_EQ(reason(step), QString::fromUtf8(expected[step].second)) << step;
    }
    // The vane never turned, so only the direction it stood at from the beginning was counted.
    EXPECT_EQ(dialog().results->item(1, 4)->text(), "1 von 8 Richtungen");
    // ZK3_CHECK_SNAPSHOT=<file.png>: the dialog during a step, for the documentation.
    if (const QString snapshot = qEnvironmentVariable("ZK3_CHECK_SNAPSHOT"); !snapshot.isEmpty())
        dialog().grab().save(snapshot);
}

// Enter skips the step under way wherever the focus is, and does nothing
// once the check is over: one key never throws a result away.
TEST_F(SensorCheckFormTest, EnterSkipsTheStepAndNeverStartsTheCheck) {
    sp().bt_sensorpruefung->click();
    // In a QDialog, Enter clicks the default button, and push buttons are autoDefault unless told
    // otherwise. If any of these were, Enter could start, close or repeat instead of skipping.
    for (QPushButton* b : {dialog().start_button, dialog().skip_button, dialog().repeat_button,
                           dialog().save_button, dialog().close_button}) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
    EXPECT_EQ(dialog().skip_button->toolTip(), "Enter überspringt den Schritt.");
    QStringList headers;
    for (int col = 0; col < dialog().results->columnCount(); ++col)
        headers << dialog().results->horizontalHeaderItem(col)->text();
    EXPECT_EQ(headers.join(u';'), "Schritt;Ergebnis;Ziel;Startwert;Erreicht;Notiz;Grund");
    // Before the start there is no step to skip, and Enter in an input field must not start the
    // check either.
    press_enter(dialog().wind_target);
    EXPECT_FALSE(control().check().started());
    EXPECT_EQ(dialog().step_label->text(), "Bereit");

    dialog().start_button->click();
    run(30);
    dialog().note_edit->setText(QStringLiteral("kein Wind heute"));
    // The note typed so far goes with the step that is skipped, and the field is emptied so that
    // it does not end up on the next step too.
    press_enter(dialog().note_edit);
    EXPECT_EQ(verdict(0), "übersprungen");
    EXPECT_EQ(note(0), "kein Wind heute");
    EXPECT_EQ(dialog().note_edit->text(), "");
    // Enter on the focused close button neither closes the dialog nor asks; it skips the second
    // step like anywhere else.
    press_enter(dialog().close_button);  // not a click on it
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(verdict(1), "übersprungen");
    // Five presses for the five steps left, without a run between them: a skip takes effect at
    // once and does not wait for a start value or an answer from the controller.
    for (int step = 2; step < kCheckSteps; ++step) press_enter(dialog().results);
    EXPECT_FALSE(control().running());
    EXPECT_EQ(dialog().step_label->text(), "Prüfung beendet");

    // The element type is spelled out because the pointers are of different widget classes, from
    // which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog().note_edit, dialog().results,
                                                      dialog().start_button, &dialog()})
        press_enter(w);
    run(30);
    EXPECT_FALSE(control().running());
    EXPECT_EQ(dialog().step_label->text(), "Prüfung beendet");
    EXPECT_EQ(note(0), "kein Wind heute");
    // An attempt to start again would have asked whether to discard the result, so an empty list
    // shows that Enter did not even try.
    EXPECT_TRUE(questions().empty());
}

TEST_F(SensorCheckFormTest, StartingAgainAsksBeforeTheResultGoes) {
    sp().bt_sensorpruefung->click();
    dialog().start_button->click();
    run(5);
    dialog().skip_button->click();
    // No reply is scripted, and the question is then taken as Yes. The step under way becomes
    // "abgebrochen", while the one skipped before keeps its verdict.
    dialog().close_button->click();  // asked, and Yes: the check stops
    sp().bt_sensorpruefung->click();
    // Closing hides the results but does not drop them; they are back when the dialog is opened
    // again.
    EXPECT_EQ(verdict(0), "übersprungen");
    EXPECT_EQ(verdict(1), "abgebrochen");

    // First No, then Yes to the same question. After No the old table must be untouched; after Yes
    // every row starts afresh, so the second step no longer says "abgebrochen".
    dialogs.replies = {false};
    dialog().start_button->click();
    EXPECT_FALSE(control().running());
    EXPECT_EQ(verdict(0), "übersprungen");
    dialogs.replies = {true};
    dialog().start_button->click();
    EXPECT_TRUE(control().running());
    EXPECT_EQ(verdict(0), "läuft");
    EXPECT_EQ(verdict(1), "nicht geprüft");
    // The whole list in order: one question from closing the running check and one for each of the
    // two starts.
    EXPECT_EQ(questions(), (std::vector<QString>{SensorCheckControl::kStopRunning,
                                                 SensorCheckControl::kDiscardResult,
                                                 SensorCheckControl::kDiscardResult}));
    EXPECT_EQ(SensorCheckControl::kDiscardResult, "Ergebnis verwerfen?");
}

TEST_F(SensorCheckFormTest, ClosingARunningCheckAsksFirst) {
    sp().bt_sensorpruefung->click();
    dialog().start_button->click();
    run(30);
    dialog().note_edit->setText(QStringLiteral("kein Wind heute"));
    dialog().skip_button->click();
    EXPECT_EQ(verdict(0), "übersprungen");
    EXPECT_EQ(note(0), "kein Wind heute");
    run(5);

    // Two replies for two ways of closing. Both the button and the window's own close must go
    // through the same question, or the title bar would end the check unasked.
    dialogs.replies = {false, false};
    dialog().close_button->click();
    dialog().close();  // the title bar's button
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_TRUE(control().running());
    EXPECT_EQ(questions(), (std::vector<QString>{SensorCheckControl::kStopRunning,
                                                 SensorCheckControl::kStopRunning}));
    EXPECT_EQ(SensorCheckControl::kStopRunning,
              "Die Sensorprüfung läuft noch. Prüfung abbrechen und schließen?");

    dialogs.replies = {true};
    dialog().close_button->click();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_FALSE(control().running());
    EXPECT_EQ(verdict(1), "abgebrochen");
    // Taken right after closing. The count must not grow during the long run that follows, or the
    // check would still be polling the controller behind a hidden dialog.
    const int asked = sensor_requests();
    run(100);
    EXPECT_EQ(sensor_requests(), asked);
    EXPECT_TRUE(sp().bt_ZK3_DT->isEnabled());

    // Over: it closes without a word.
    sp().bt_sensorpruefung->click();
    dialog().close_button->click();
    EXPECT_FALSE(dialog().isVisible());
    // Two times No and once Yes from above; closing after the check was over added none.
    EXPECT_EQ(questions().size(), 3u);
}

TEST_F(SensorCheckFormTest, ALostLineInterruptsTheStep) {
    sp().bt_sensorpruefung->click();
    dialog().start_button->click();
    run(30);
    device->unplug();
    run(5);
    EXPECT_EQ(verdict(0), "unterbrochen");
    EXPECT_EQ(reason(0), "Verbindung verloren");
    // A lost line ends the step, not the check: it goes on to the next step, which the technician
    // can skip or stop.
    EXPECT_TRUE(control().running());
    EXPECT_EQ(dialog().step_label->text(), "Schritt 2 von 7: Windfahne");
    EXPECT_FALSE(dialog().repeat_button->isEnabled());
    // This leaves three different verdicts behind for the repeat below: step 1 interrupted, step 2
    // skipped and, once the dialog is closed, step 3 stopped.
    dialog().skip_button->click();
    dialog().close_button->click();  // Yes: Regen stopped

    // The interrupted step again, without losing the others.
    device->replug();
    // Gives the form time to find the line again; the repeat button depends on it.
    run(40);
    sp().bt_sensorpruefung->click();
    ASSERT_TRUE(dialog().repeat_button->isEnabled());
    EXPECT_EQ(shown_caption(dialog().repeat_button), "Schritt wiederholen");
    EXPECT_EQ(dialog().repeat_button->toolTip(),
              "Wiederholt den ersten unterbrochenen oder abgebrochenen Schritt.");
    dialog().repeat_button->click();
    EXPECT_TRUE(control().running());
    // Two steps qualify, the interrupted first and the stopped third, and the first one is taken.
    // The skipped second step does not qualify, and neither it nor the third loses its verdict.
    EXPECT_EQ(dialog().step_label->text(), "Schritt 1 von 7: Windrad");
    EXPECT_EQ(verdict(1), "übersprungen");
    EXPECT_EQ(verdict(2), "abgebrochen");
    EXPECT_FALSE(sp().bt_ZK3_DT->isEnabled());
    EXPECT_EQ(questions().size(), 1u);  // the close's, none for the repeat
}

TEST_F(SensorCheckFormTest, TheCheckWaitsForTheSensorTestAndTheButtonSaysWhy) {
    QTemporaryDir dir;
    sp().Edit_AInt->setText(QStringLiteral("1"));
    // Starting the endurance test asks for its file during the click, so the answer is queued
    // beforehand, and again for the second start below.
    dialogs.answers.push_back(dir.filePath(QStringLiteral("dauertest.csv")));
    sp().bt_ZK3_DT->click();
    // If the test did not start, the button states checked next would say nothing, so this one
    // stops the test.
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
    // The lock must also reach a dialog that is already open, not just the button that opens it.
    EXPECT_FALSE(dialog().start_button->isEnabled());
    EXPECT_EQ(dialog().blocked_label->text(), SensorCheckControl::kBlockedBySensorTest);
}

}  // namespace
