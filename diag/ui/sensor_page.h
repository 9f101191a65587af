#pragma once
// The page "Sensorstatus": version and error memory requests, the sensor
// fields and the controls of the continuous sensor test. The window connects
// the buttons; the page only shows.

#include "diag/sensor_status.h"
#include "diag/ui/figures_box.h"
#include "diag/ui/run_view.h"
#include "diag/ui/sensor_chart.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class QBoxLayout;

#include <array>
#include <cstdint>
#include <vector>

class SensorPage : public QWidget {
    Q_OBJECT
  public:
    explicit SensorPage(QWidget* parent = nullptr);

    void show_sensor(const SensorView& view);
    void show_dauertest(bool running);
    // "Stand hh:mm:ss": when the readings on screen arrived; red while the
    // line is interrupted.
    void show_stand(const QString& time);
    void show_stand_interrupted(bool interrupted);
    // The readings on screen are old (the line out, the controller silent):
    // the fields in grey italics and "veraltet" beside the time.
    void show_stale(bool stale);
    bool stale() const { return !stale_->isHidden(); }
    // The controls in reading order, for the tab order.
    std::vector<QWidget*> reading_order() const;
    // Requests of the test's run left without an answer.

    // Edit_SO_NO ... Edit_SO_WU in row order.
    std::array<QLineEdit*, 12> sun_edits() const;
    // Edit_Regenmeldung, Edit_Service_Nord, _Ost, _Süd, _West.
    std::array<QLineEdit*, 5> report_edits() const;

    QPushButton* bt_get_prg_version;
    QLineEdit* Edit_prg_version;
    QPushButton* error_memory_button;
    QLineEdit* error_memory_edit;

    QPushButton* Bt_get_sensordaten;
    QPushButton* bt_sensorpruefung;
    QLineEdit* Edit_WR;
    QLineEdit* Edit_Windspeed;
    QLineEdit *Edit_SO_NO, *Edit_SO_NM, *Edit_SO_NU;
    QLineEdit *Edit_SO_OO, *Edit_SO_OM, *Edit_SO_OU;
    QLineEdit *Edit_SO_SO, *Edit_SO_SM, *Edit_SO_SU;
    QLineEdit *Edit_SO_WO, *Edit_SO_WM, *Edit_SO_WU;
    QLineEdit* Edit_Regenmeldung;
    QLineEdit* Edit_Service_Nord;
    QLineEdit* Edit_Service_Ost;
    QLineEdit* Edit_Service_Sued;  // objectName "Edit_Service_Süd"
    QLineEdit* Edit_Service_West;
    QLabel* stand;   // "SensorStand"
    QLabel* stale_;  // "SensorStale"

    QPushButton* bt_ZK3_DT;
    QLineEdit* Edit_AInt;
    QProgressBar* sensor_test_progress;
    QLabel* L_aktiv;
    FiguresBox* figures;  // "DT_Figures"
    SensorChart* chart;   // "SensorChart"
    RunView* run_view;    // "RunFigures", beside the chart while a past run is shown

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Side by side where the page is wide enough, else one under the other.
    QBoxLayout* lower_ = nullptr;
};
