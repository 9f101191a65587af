#pragma once
// The window "Verlauf…": the history's files, newest first, how many there
// are; for the one chosen, its differences to the page in the compare's
// words, or why it cannot be read; "Auf die Seite laden" and the limit of the
// folder. It only shows and asks; the window's logic fills it.

#include "config/konfig_compare.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

class KonfigHistoryDialog : public QDialog {
    Q_OBJECT
  public:
    explicit KonfigHistoryDialog(QWidget* parent = nullptr);

    struct Row {
        QString caption;
        QString details;  // its tooltip
        bool readable = true;
    };
    // The files, newest first, with the count's text; the first is chosen.
    void show_entries(const std::vector<Row>& rows, const QString& count_text);
    // The differences of the chosen file, or why there are none to show.
    void show_differences(const std::vector<KonfigDifference>& differences);
    void show_refusal(const QString& why);
    // The chosen file cannot be read: why, and nothing to load.
    void show_unreadable(const QString& why);

    QLabel* count = nullptr;        // HistoryCount
    QListWidget* list = nullptr;    // HistoryList
    QLabel* summary = nullptr;      // HistorySummary
    QTableWidget* table = nullptr;  // HistoryDiff
    QPushButton* load = nullptr;    // HistoryLoad "Auf die Seite laden"
    QSpinBox* limit = nullptr;      // HistoryLimit

  signals:
    void chosen(int row);
    void load_requested(int row);
};
