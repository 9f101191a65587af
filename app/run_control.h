#pragma once
// "Lauf öffnen…": a past run's CSV file shown on the page of its test, a
// sensor run in the chart and its figures, a reception run in the counts;
// "Live" goes back to what the running test shows. Either page's button
// opens either kind of file.

#include "diag/xcode_counts.h"
#include "files/file_errors.h"

#include <QString>

#include <functional>

class ReceptionPage;
class PageHost;
class QWidget;
class SensorPage;

class RunControl {
  public:
    RunControl(SensorPage& sensor, ReceptionPage& empfang, PageHost& host, XcodeCounts& live_counts,
               std::function<void(QWidget*)> show_page);

    // Asks for the file, then open_file.
    void open_run();
    // A file that cannot be read raises EInOutError; one that is no test's
    // file, or one whose rows are all unreadable, is said in a box, and what
    // is shown stays.
    void open_file(const QString& path);
    void show_live_sensor();
    void show_live_reception();

  private:
    SensorPage& sensor_;
    ReceptionPage& reception_;
    PageHost& host_;
    XcodeCounts& live_counts_;
    std::function<void(QWidget*)> show_page_;
    XcodeCounts opened_counts_;
};
