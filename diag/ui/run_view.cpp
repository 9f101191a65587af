/*
 * Shows a past run's figures as read-only text, with a warning above them when its dates are
 * ambiguous. The view starts hidden, and show_run fills and reveals it; hiding it again is left to
 * the owner, who also handles the "Live" button.
 */
#include "diag/ui/run_view.h"

#include "diag/run_output.h"
#include "diag/ui/page_style.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

using diag_style::name;

RunView::RunView(const QString& object_name, const QString& live_name, QWidget* parent)
    : QGroupBox(QStringLiteral("Lauf"), parent) {
    name(this, object_name, QStringLiteral("Geöffneter Lauf"));
    date_warning = new QLabel;
    name(date_warning, object_name + QStringLiteral("DateWarning"),
         QStringLiteral("Datum mehrdeutig"));
    date_warning->setWordWrap(true);
    diag_style::set_text_colour(date_warning, diag_style::kDarkRed);
    QFont bold = date_warning->font();
    bold.setBold(true);
    date_warning->setFont(bold);
    date_warning->hide();
    text = new QPlainTextEdit;
    name(text, object_name + QStringLiteral("Text"), QStringLiteral("Zahlen des Laufs"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    live = new QPushButton(QStringLiteral("Live"));
    name(live, live_name, QStringLiteral("Live"));
    live->setToolTip(QStringLiteral("Zurück zum laufenden Test"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(date_warning);
    layout->addWidget(text, 1);
    layout->addWidget(live, 0, Qt::AlignRight);
    // An explicit hide lasts when the parent is shown later, so the box appears only through
    // show().
    hide();
}

// Replaces whatever an earlier run left, the warning included, so it can be called again while the
// box is visible.
void RunView::show_run(const RunFile& run) {
    const QString file = QFileInfo(run.path).fileName();
    setTitle(QStringLiteral("Lauf: ") + file);
    setAccessibleName(QStringLiteral("Geöffneter Lauf ") + file);
    setToolTip(QDir::toNativeSeparators(run.path));
    const QString warning = run_date_warning(run);
    date_warning->setText(warning);
    // An empty warning means there is nothing to warn of, and the label then takes no room in the
    // layout.
    date_warning->setVisible(!warning.isEmpty());
    text->setPlainText(run_figures_text(run));
    show();
}
