/*
 * Builds a two-pane window, the entry list on the left and the table for the selected entry on the
 * right, and keeps labels, table and load button in step. Filling the list selects its first row,
 * and each selection goes out as a signal with the row number; the answer comes back through
 * show_differences or show_unreadable. Load requests also carry just a row number, so it has to be
 * read against the order last given to show_entries.
 */
#include "config/ui/konfig_history_dialog.h"

#include "config/konfig_check.h"
#include "config/ui/konfig_diff_dialog.h"
#include "files/konfig_history.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget in its own type, so that creating, naming and assigning it to a member fit in
// one expression.
template <typename W>
W* named(W* w, const char* object_name, const QString& accessible) {
    w->setObjectName(QString::fromLatin1(object_name));
    w->setAccessibleName(accessible);
    return w;
}

}  // namespace

KonfigHistoryDialog::KonfigHistoryDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("Verlauf"));
    setAccessibleName(QStringLiteral("Verlauf der Konfigurationen"));
    auto* layout = new QHBoxLayout(this);

    // The widgets are made without a parent; the dialog becomes their owner once their layouts are
    // part of its own layout.
    auto* left = new QVBoxLayout;
    count = named(new QLabel, "HistoryCount", QString());
    count->setTextFormat(Qt::PlainText);
    left->addWidget(count);
    list = named(new QListWidget, "HistoryList", QStringLiteral("Konfigurationen im Verlauf"));
    list->setMinimumWidth(380);
    list->setAlternatingRowColors(true);
    left->addWidget(list, 1);
    layout->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    summary = named(new QLabel, "HistorySummary", QString());
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    right->addWidget(summary);
    table = named(new QTableWidget(0, 4), "HistoryDiff", QStringLiteral("Unterschiede zur Seite"));
    table->setHorizontalHeaderLabels({QStringLiteral("Feld"), QStringLiteral("Bedeutung"),
                                      konfig_diff_page_header(KonfigCheck::Purpose::Compare),
                                      QStringLiteral("Im Verlauf")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(table, 1);

    auto* bottom = new QHBoxLayout;
    auto* limit_label = new QLabel(QStringLiteral("Höchstens Dateien:"));
    limit = named(new QSpinBox, "HistoryLimit", QStringLiteral("Höchstens Dateien im Verlauf"));
    limit->setRange(1, 100000);
    limit->setToolTip(QStringLiteral("Die ältesten Dateien darüber hinaus werden entfernt"));
    limit_label->setBuddy(limit);
    load = named(new QPushButton(QStringLiteral("Auf die Seite laden")), "HistoryLoad",
                 QStringLiteral("Auf die Seite laden"));
    load->setToolTip(QStringLiteral(
        "Lädt die gewählte Konfiguration auf die Seite, wie eine Datei geladen wird"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    bottom->addWidget(limit_label);
    bottom->addWidget(limit);
    bottom->addStretch(1);
    bottom->addWidget(load);
    bottom->addWidget(close);
    right->addLayout(bottom);
    layout->addLayout(right, 3);
    resize(1000, 520);

    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Comes before the signal: a slot on chosen may call show_unreadable, which disables the
        // button again. In the other order this line would undo that. Row -1 means that no entry
        // is current.
        load->setEnabled(row >= 0);
        if (row >= 0) emit chosen(row);
    });
    connect(load, &QPushButton::clicked, this, [this] {
        if (list->currentRow() >= 0) emit load_requested(list->currentRow());
    });
    // The Close button has the reject role, so its click arrives as rejected.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    // Puts the window into its empty state. It touches the label, list, button and table, so it
    // must stay behind their creation.
    show_entries({}, konfig_history_count_text(0, 0));
}

void KonfigHistoryDialog::show_entries(const std::vector<Row>& rows, const QString& count_text) {
    count->setText(count_text);
    count->setAccessibleName(count_text);
    list->clear();
    for (const Row& row : rows) {
        // Passing the list as parent also appends the item, so list rows follow the order of rows.
        auto* item = new QListWidgetItem(row.caption, list);
        item->setToolTip(row.details);
        if (!row.readable) {
            QFont italic = item->font();
            italic.setItalic(true);
            item->setFont(italic);
        }
    }
    // Stands for the empty case; with entries, the selection below turns the button on again
    // through the currentRowChanged handler.
    load->setEnabled(false);
    if (rows.empty()) {
        show_refusal(count_text);
        return;
    }
    // After clear() no row is current, so this is a change from -1 to 0 and emits chosen for the
    // first entry, even if row 0 was selected before the refill.
    list->setCurrentRow(0);
}

// Leaves the load button as the selection set it. The row filler makes the table visible again
// after a refusal had hidden it.
void KonfigHistoryDialog::show_differences(const std::vector<KonfigDifference>& differences) {
    summary->setText(differences.empty() ? meldung_keine_unterschiede
                     : differences.size() == 1
                         ? QStringLiteral("1 Unterschied zur Seite:")
                         : QStringLiteral("%1 Unterschiede zur Seite:").arg(differences.size()));
    summary->setAccessibleName(summary->text());
    show_difference_rows(table, differences);
}

void KonfigHistoryDialog::show_unreadable(const QString& why) {
    show_refusal(why);
    load->setEnabled(false);
}

// Clears the old rows as well as hiding the table, so that no differences of an earlier entry
// remain in it. The load button is left to the caller.
void KonfigHistoryDialog::show_refusal(const QString& why) {
    summary->setText(why);
    summary->setAccessibleName(why);
    table->setRowCount(0);
    table->setVisible(false);
}
