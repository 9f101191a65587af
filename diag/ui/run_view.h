#pragma once
// The figures of a past run opened from its CSV file, under a title naming
// the file, with "Live" to go back to what the running test shows.

#include "diag/run_file.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class RunView : public QGroupBox {
    Q_OBJECT
  public:
    // The text is object_name + "Text", the note on a guessed date order
    // object_name + "DateWarning"; the button live_name.
    RunView(const QString& object_name, const QString& live_name, QWidget* parent = nullptr);

    // Shows itself with the run's figures.
    void show_run(const RunFile& run);

    QLabel* date_warning;  // shown only when a date order is a guess
    QPlainTextEdit* text;
    QPushButton* live;  // "Live"
};
