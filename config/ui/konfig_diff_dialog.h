#pragma once
// The window "KonfigDiff": the differences between the page (or what was
// sent) and the configuration in the controller, or "Keine Unterschiede.".

#include "config/konfig_check.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// One row per difference: field, meaning, the two values; hidden without any.
void show_difference_rows(QTableWidget* table, const std::vector<KonfigDifference>& differences);

class KonfigDiffDialog : public QDialog {
    Q_OBJECT

  public:
    KonfigDiffDialog(KonfigCheck::Purpose purpose, const std::vector<KonfigDifference>& differences,
                     QWidget* parent = nullptr);

    QLabel* summary = nullptr;      // KonfigDiffText
    QTableWidget* table = nullptr;  // KonfigDiffTabelle; hidden without differences
};
