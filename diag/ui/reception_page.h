#pragma once
// The page "Dauertest Empfang": the last X-code received while the
// reception endurance test runs, and the test's start button.

#include "diag/ui/figures_box.h"
#include "diag/ui/run_view.h"
#include "diag/xcode.h"

#include <QGroupBox>
#include <QLabel>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <vector>

class ReceptionPage : public QWidget {
    Q_OBJECT
  public:
    explicit ReceptionPage(QWidget* parent = nullptr);

    void show_xcode(const XcodeShown& shown);
    void show_running(bool running);
    // The controls in reading order, for the tab order.
    std::vector<QWidget*> reading_order() const;
    // The counts of the run, a model the page does not own.
    void show_counts(QAbstractItemModel* counts);

    QGroupBox* Panel_Aussendungen;
    QLineEdit* Edit_empfangX;
    QLineEdit* Edit_befehl;
    QLineEdit* Edit_Sensor;
    QProgressBar* reception_test_progress;
    QLabel* reception_state_label;
    QPushButton* reception_test_button;
    FiguresBox* figures;      // "EM_Figures"
    QTableView* counts_view;  // "EM_Counts"
    QPushButton* open_run;    // "EM_OpenRun"
    RunView* run_view;        // "EM_RunFigures", instead of EM_Figures while a past run is shown
};
