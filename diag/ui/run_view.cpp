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
    text = new QPlainTextEdit;
    name(text, object_name + QStringLiteral("Text"), QStringLiteral("Zahlen des Laufs"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    live = new QPushButton(QStringLiteral("Live"));
    name(live, live_name, QStringLiteral("Live"));
    live->setToolTip(QStringLiteral("Zurück zum laufenden Test"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addWidget(live, 0, Qt::AlignRight);
    hide();
}

void RunView::show_run(const RunFile& run) {
    const QString file = QFileInfo(run.path).fileName();
    setTitle(QStringLiteral("Lauf: ") + file);
    setAccessibleName(QStringLiteral("Geöffneter Lauf ") + file);
    setToolTip(QDir::toNativeSeparators(run.path));
    text->setPlainText(run_figures_text(run));
    show();
}
