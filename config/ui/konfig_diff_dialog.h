#pragma once
// The window "KonfigDiff": the differences between the page (or what was
// sent) and the configuration in the controller, or "Keine Unterschiede.".

#include "config/konfig_check.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// One row per difference: field, meaning, the two values; hidden without any.
void show_difference_rows(QTableWidget* table, const std::vector<KonfigDifference>& differences);

// The unit of a threshold's or delay's value, as the page's headers say it
// ("klx", "km/h", "Min", "s"); none for outputs and check boxes.
QString konfig_diff_unit(const QString& control);

class KonfigDiffDialog : public QDialog {
    Q_OBJECT

  public:
    KonfigDiffDialog(KonfigCheck::Purpose purpose, const std::vector<KonfigDifference>& differences,
                     QWidget* parent = nullptr);

    QLabel* summary = nullptr;      // KonfigDiffText
    QTableWidget* table = nullptr;  // KonfigDiffTabelle; hidden without differences
    // "Übertragen…" beside OK in the comparison (not after a send): closes the
    // window for the send of "Konfig an ZK3 übertragen", with its checks.
    QPushButton* send = nullptr;  // KonfigDiffSenden
    bool send_chosen() const { return send_chosen_; }

  private:
    bool send_chosen_ = false;
};
