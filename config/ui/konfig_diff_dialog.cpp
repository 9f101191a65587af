/*
 * Shows configuration differences as a read-only table under a summary line. The row filler writes
 * four columns and also serves tables that have no more than those; the constructor adds a fifth
 * with the unit, looked up from the control's name. Sending is not done here: the button records
 * the choice and closes the window, and the flag is there to be read afterwards.
 */
#include "config/ui/konfig_diff_dialog.h"

#include "config/konfig_model.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Can refill a table that is in use: setRowCount drops surplus rows, and setItem takes ownership
// of the new item and deletes the one it replaces. Columns after the fourth are not touched.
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

QString konfig_diff_unit(const QString& control) {
    const auto edit = KonfigModel::edit_named(control);
    if (!edit) return {};
    switch (edit->edit) {
        case KonfigEdit::SW:
            return QStringLiteral("klx");
        case KonfigEdit::SW_WI:
        case KonfigEdit::SW_Sturm:
            return QStringLiteral("km/h");
        case KonfigEdit::VZ_OUT:
        case KonfigEdit::VZ_IN:
            return QStringLiteral("Min");
        case KonfigEdit::VZ_Wind:
            return QStringLiteral("s");
    }
    // Reached by an enum value that has no case above. Without a default label, compilers can warn
    // when a new edit kind is missing here.
    return {};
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
    // Keeps Qt from guessing the format and reading the text as rich text.
    summary->setTextFormat(Qt::PlainText);
    summary->setText(differences.empty() ? meldung_keine_unterschiede
                                         : konfig_differences_count_text(differences.size()));
    summary->setAccessibleName(summary->text());
    layout->addWidget(summary);

    const QStringList headers = {QStringLiteral("Feld"), QStringLiteral("Bedeutung"),
                                 konfig_diff_page_header(purpose), konfig_diff_controller_header,
                                 QStringLiteral("Einheit")};
    table = new QTableWidget(static_cast<int>(differences.size()), 5, this);
    table->setObjectName(QStringLiteral("KonfigDiffTabelle"));
    table->setAccessibleName(konfig_diff_title(purpose));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    show_difference_rows(table, differences);
    for (int r = 0; r < table->rowCount(); ++r)
        table->setItem(r, 4,
                       new QTableWidgetItem(
                           konfig_diff_unit(differences[static_cast<std::size_t>(r)].control)));
    // The row filler measured the columns while the unit column was still empty, so the widths are
    // taken again.
    table->resizeColumnsToContents();
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("KonfigDiffOK"));
    ok->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    if (purpose == KonfigCheck::Purpose::Compare) {
        const QString caption = QStringLiteral("Übertragen…");
        // A button with ActionRole does not make the box emit accepted, so it needs its own
        // connection to close the window.
        send = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        send->setObjectName(QStringLiteral("KonfigDiffSenden"));
        send->setAccessibleName(caption);
        send->setToolTip(QStringLiteral(
            "Prüft die Seite und sendet sie an die ZK3, wie „Konfig an ZK3 übertragen“"));
        connect(send, &QPushButton::clicked, this, [this] {
            // Set before accept(), so that a slot on the dialog's accepted signal already sees the
            // choice. Closing by OK leaves it false.
            send_chosen_ = true;
            accept();
        });
    }
    layout->addWidget(buttons);
    resize(differences.empty() ? 360 : 760, differences.empty() ? 120 : 420);
}
