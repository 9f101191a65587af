#pragma once
// The window "KonfigDiff": the differences between the page (or what was
// sent) and the configuration in the controller, or "Keine Unterschiede.".

#include "config/konfig_check.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class KonfigDiffDialog : public QDialog {
    Q_OBJECT

  public:
    KonfigDiffDialog(KonfigCheck::Purpose purpose, const std::vector<KonfigDifference>& differences,
                     QWidget* parent = nullptr);

    QLabel* summary = nullptr;      // KonfigDiffText
    QTableWidget* table = nullptr;  // KonfigDiffTabelle; hidden without differences
};
