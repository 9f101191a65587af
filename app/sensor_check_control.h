#pragma once
// The window's face of the guided sensor check: the button on "Sensorstatus",
// the non-modal dialog and the check itself, which it ticks and feeds.

#include "diag/sensor_check.h"

#include <QPointer>

#include <functional>

class PageHost;
class SensorCheckDialog;
class SensorPage;

class SensorCheckControl {
  public:
    // ask sends the check's request for the sensor status.
    SensorCheckControl(SensorPage& page, PageHost& host, Clock clock, std::function<void()> ask);
    ~SensorCheckControl();

    // "Sensorprüfung…": opens the dialog, or brings it to the front.
    void open();
    void tick();
    void reading(const T_tele_get_sensorstatus& record);
    // The continuous sensor test started or stopped: the check waits for it.
    void sensor_test_changed(bool running);
    // The line was lost: the step under way is interrupted.
    void line_lost();

    bool running() const { return check_.running(); }
    const SensorCheck& check() const { return check_; }
    SensorCheckDialog* dialog() const;

    static const QString kBlockedBySensorTest;
    static const QString kSensorTestBlocked;
    static const QString kDiscardResult;  // asked before a new check replaces the results
    static const QString kStopRunning;    // asked before closing the dialog stops the check

  private:
    void start();
    void skip();
    void repeat();
    void began();
    void save();
    void ended();
    bool may_close();
    void show();

    SensorPage& page_;
    PageHost& host_;
    SensorCheck check_;
    QPointer<SensorCheckDialog> dialog_;
    bool sensor_test_running_ = false;
    QString check_tip_;
    QString test_tip_;
};
