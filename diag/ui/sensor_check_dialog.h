#pragma once
// The dialog of the guided sensor check: the step under way with its live
// value, target and time left, the verdicts of all steps, and the buttons.
// It only shows and says what the user wants; SensorCheckControl drives it.

#include "diag/sensor_check.h"

#include <QDialog>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

class SensorCheckDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SensorCheckDialog(QWidget* parent = nullptr);

    // The whole state of the check.
    void show_check(const SensorCheck& check);
    // Why the check cannot start now; empty when it can.
    void set_blocked(const QString& why);
    CheckSettings settings() const;
    QString take_note();
    // Asked before the dialog closes; false keeps it open.
    void set_close_guard(std::function<bool()> may_close) { may_close_ = std::move(may_close); }

    QLabel* step_label;          // "SC_Schritt"
    QLabel* instruction_label;   // "SC_Anleitung"
    QLabel* value_label;         // "SC_Wert"
    QLabel* target_label;        // "SC_Ziel"
    QLabel* time_label;          // "SC_Restzeit"
    QProgressBar* time_bar;      // "SC_Zeitbalken"
    QLabel* blocked_label;       // "SC_Hinweis"
    QTableWidget* results;       // "SC_Ergebnisse"
    QLineEdit* note_edit;        // "SC_Notiz"
    QSpinBox* wind_target;       // "SC_Windziel"
    QSpinBox* step_time;         // "SC_Schrittzeit"
    QPushButton* start_button;   // "SC_Start"
    QPushButton* skip_button;    // "SC_Ueberspringen"
    QPushButton* repeat_button;  // "SC_Wiederholen"
    QPushButton* save_button;    // "SC_Speichern"
    QPushButton* close_button;   // "SC_Schliessen"

  signals:
    void start_requested();
    void skip_requested();
    void repeat_requested();
    void save_requested();
    void ended();

  protected:
    void done(int result) override;
    // Enter skips the step under way, wherever the focus is, and does
    // nothing when no step runs: no button is the dialog's default.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool running_ = false;
    bool blocked_ = false;
    std::function<bool()> may_close_;
};
