#pragma once
// The page "Dauertest Empfang": the last X-code received while the
// reception endurance test runs, and the test's start button.

#include "diag/xcode.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class EmpfangPage : public QWidget {
    Q_OBJECT
  public:
    explicit EmpfangPage(QWidget* parent = nullptr);

    void show_xcode(const XcodeShown& shown);
    void show_running(bool running);

    QGroupBox* Panel_Aussendungen;
    QLineEdit* Edit_empfangX;
    QLineEdit* Edit_befehl;
    QLineEdit* Edit_Sensor;
    QProgressBar* reception_test_progress;
    QLabel* reception_state_label;
    QPushButton* reception_test_button;
};
