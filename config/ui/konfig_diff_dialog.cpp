#include "config/ui/konfig_diff_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

void show_difference_rows(QTableWidget* table, const std::vector<KonfigDifference>& differences) {
    table->setRowCount(static_cast<int>(differences.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
        const KonfigDifference& d = differences[static_cast<std::size_t>(r)];
        const QString cells[] = {d.control, d.meaning, d.page_value, d.controller_value};
        for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    table->resizeColumnsToContents();
    table->setVisible(!differences.empty());
}

KonfigDiffDialog::KonfigDiffDialog(KonfigCheck::Purpose purpose,
                                   const std::vector<KonfigDifference>& differences,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("KonfigDiff"));
    setWindowTitle(konfig_diff_title(purpose));
    auto* layout = new QVBoxLayout(this);

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("KonfigDiffText"));
    summary->setTextFormat(Qt::PlainText);
    summary->setText(differences.empty() ? meldung_keine_unterschiede
                                         : konfig_differences_count_text(differences.size()));
    summary->setAccessibleName(summary->text());
    layout->addWidget(summary);

    const QStringList headers = {QStringLiteral("Feld"), QStringLiteral("Bedeutung"),
                                 konfig_diff_page_header(purpose), konfig_diff_controller_header};
    table = new QTableWidget(static_cast<int>(differences.size()), 4, this);
    table->setObjectName(QStringLiteral("KonfigDiffTabelle"));
    table->setAccessibleName(konfig_diff_title(purpose));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    show_difference_rows(table, differences);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(differences.empty() ? 360 : 720, differences.empty() ? 120 : 420);
}
