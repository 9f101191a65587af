/*
 * Runs the guided sensor check behind a dialog and keeps it and the continuous sensor test from
 * running together. The dialog's signals lead to start, skip, repeat, save and ended, while ticks,
 * readings and a lost line come from outside and count only during a check. Calls that change the
 * check end in show, which redraws the dialog and releases the test's button once the check has
 * stopped. In the other direction sensor_test_changed blocks the check.
 */
#include "app/sensor_check_control.h"

#include "app/mnemonics.h"
#include "app/page_host.h"
#include "diag/ui/sensor_check_dialog.h"
#include "diag/ui/sensor_page.h"

#include <QLineEdit>
#include <QPushButton>

const QString SensorCheckControl::kBlockedBySensorTest =
    QStringLiteral("Die Sensorprüfung ist nicht möglich, solange der Dauertest läuft.");
const QString SensorCheckControl::kSensorTestBlocked =
    QStringLiteral("Der Dauertest ist nicht möglich, solange die Sensorprüfung läuft.");
const QString SensorCheckControl::kDiscardResult = QStringLiteral("Ergebnis verwerfen?");
const QString SensorCheckControl::kStopRunning =
    QStringLiteral("Die Sensorprüfung läuft noch. Prüfung abbrechen und schließen?");

// The tooltips are copied before a blocking text can replace them, so that show and
// sensor_test_changed can put them back.
SensorCheckControl::SensorCheckControl(SensorPage& page, PageHost& host, Clock clock,
                                       std::function<void()> ask)
    : page_(page),
      host_(host),
      check_(std::move(ask), std::move(clock)),
      check_tip_(page.bt_sensorpruefung->toolTip()),
      test_tip_(page.bt_ZK3_DT->toolTip()) {
    on_click(host_, page_.bt_sensorpruefung, [this] { open(); });
}

SensorCheckControl::~SensorCheckControl() {
    // The dialog's connections call back into this object, so the dialog must not outlive it. If
    // the parent window has deleted it already, the QPointer is null and nothing is deleted twice.
    if (dialog_) delete dialog_.data();
}

void SensorCheckControl::open() {
    // Built on the first call and reused while it exists, so the signals are connected once per
    // dialog.
    if (!dialog_) {
        dialog_ = new SensorCheckDialog(page_.window());
        SensorCheckDialog* d = dialog_;
        give_mnemonics(d, sensor_check_mnemonics());
        QObject::connect(d, &SensorCheckDialog::start_requested, d,
                         [this] { host_.guarded([this] { start(); }); });
        QObject::connect(d, &SensorCheckDialog::skip_requested, d,
                         [this] { host_.guarded([this] { skip(); }); });
        QObject::connect(d, &SensorCheckDialog::repeat_requested, d,
                         [this] { host_.guarded([this] { repeat(); }); });
        QObject::connect(d, &SensorCheckDialog::save_requested, d,
                         [this] { host_.guarded([this] { save(); }); });
        QObject::connect(d, &SensorCheckDialog::ended, d, [this] { ended(); });
        d->set_close_guard([this] { return may_close(); });
    }
    // Set at each opening: sensor_test_changed can tell only a dialog that exists, so a new one
    // has to learn the state here.
    dialog_->set_blocked(sensor_test_running_ ? kBlockedBySensorTest : QString());
    show();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

// A result is kept until the technician says it may go.
void SensorCheckControl::start() {
    if (sensor_test_running_ || check_.running()) return;
    // The first start asks nothing. Later ones do, and a "no" returns before check_ is touched.
    // dialog_ is set here, as the request comes from the dialog itself.
    if (check_.started() && !host_.boxes().ask(kDiscardResult)) return;
    check_.start(dialog_->settings());
    began();
}

// The other results stay: only the step the line or a stop cut short runs again.
void SensorCheckControl::repeat() {
    // While the sensor test runs, the || ends before repeat_cut_step is called, so the cut step
    // stays ready to be repeated later.
    if (sensor_test_running_ || !check_.repeat_cut_step()) return;
    began();
}

// A step runs: the sensor test waits for the check.
void SensorCheckControl::began() {
    page_.bt_ZK3_DT->setEnabled(false);
    page_.bt_ZK3_DT->setToolTip(kSensorTestBlocked);
    show();
}

void SensorCheckControl::skip() {
    check_.skip(dialog_->take_note());
    show();
}

void SensorCheckControl::save() {
    static const FileDialogOptions csv_dialog{QStringLiteral("csv"), QString(),
                                              QStringLiteral("CSV - Dateien (*.csv)"), 1, true};
    const std::optional<QString> chosen =
        host_.ask_file(DialogFolder::Csv, csv_dialog, BoxQueue::FileDialog::Save);
    if (chosen) save_sensor_check_csv(*chosen, check_);
}

bool SensorCheckControl::may_close() {
    // With no step running the dialog closes without a question; otherwise the answer decides.
    return !check_.running() || host_.boxes().ask(kStopRunning);
}

// Closing the dialog ends the check.
void SensorCheckControl::ended() {
    check_.stop();
    show();
}

void SensorCheckControl::line_lost() {
    if (!check_.running()) return;
    check_.line_lost();
    show();
}

void SensorCheckControl::tick() {
    // Without a running check a tick ends here, and the dialog is not redrawn for nothing.
    if (!check_.running()) return;
    check_.tick();
    show();
}

void SensorCheckControl::reading(const T_tele_get_sensorstatus& record) {
    if (!check_.running()) return;
    check_.reading(record);
    show();
}

void SensorCheckControl::sensor_test_changed(bool running) {
    sensor_test_running_ = running;
    page_.bt_sensorpruefung->setEnabled(!running);
    page_.bt_sensorpruefung->setToolTip(running ? kBlockedBySensorTest : check_tip_);
    if (dialog_) dialog_->set_blocked(running ? kBlockedBySensorTest : QString());
}

void SensorCheckControl::show() {
    // A step can end by a skip, a stop, a lost line, a tick or a reading, and each of these calls
    // show, so the sensor test gets its button back in this one place. The button's own state
    // tells whether there is a block to undo.
    if (!check_.running() && !page_.bt_ZK3_DT->isEnabled()) {
        page_.bt_ZK3_DT->setEnabled(true);
        page_.bt_ZK3_DT->setToolTip(test_tip_);
    }
    if (dialog_) dialog_->show_check(check_);
}

SensorCheckDialog* SensorCheckControl::dialog() const {
    return dialog_;
}
