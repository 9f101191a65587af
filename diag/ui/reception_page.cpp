/*
 * Builds the page of the reception endurance test and passes new values into its widgets. The
 * constructor makes the fields, the status group, the figures of the running test, the view of a
 * past run and the table of counts; the show_ methods afterwards change only texts, state or
 * model. The page connects no signals itself: its buttons are public members for the owner to wire
 * up, and the owner also decides when figures and run_view change places.
 */
#include "diag/ui/reception_page.h"

#include "diag/live_figures.h"
#include "diag/ui/page_style.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include <QGridLayout>
#include <QVBoxLayout>

using diag_style::name;

namespace {

// Read-only rather than disabled, so the text can still be focused, selected and copied. The
// widget has no parent until a layout takes it.
QLineEdit* shown_edit(const QString& object_name, const QString& label) {
    auto* e = new QLineEdit;
    name(e, object_name, label);
    e->setReadOnly(true);
    return e;
}

// The buddy ties the caption to its field for screen readers and keyboard shortcuts, so the field
// must exist before its label is made.
QLabel* label(const QString& object_name, const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text);
    name(l, object_name, text);
    if (buddy != nullptr) l->setBuddy(buddy);
    return l;
}

}  // namespace

// Widgets are created without a parent; adding them to a layout installed on the page or the group
// box hands them over to it.
ReceptionPage::ReceptionPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabDauertestEmpfang"));
    setAccessibleName(QStringLiteral("Dauertest Empfang"));
    auto* page = new QVBoxLayout(this);

    Panel_Aussendungen = new QGroupBox(QStringLiteral("Dauertest Aussendungen ZK3"));
    name(Panel_Aussendungen, QStringLiteral("Panel_Aussendungen"),
         QStringLiteral("Dauertest Aussendungen ZK3"));
    auto* grid = new QGridLayout(Panel_Aussendungen);

    Edit_empfangX = shown_edit(QStringLiteral("Edit_empfangX"), QStringLiteral("X-Code"));
    Edit_empfangX->setAccessibleDescription(QStringLiteral("A1-A9"));
    QFont large = Edit_empfangX->font();
    // A size in pixels, so it does not follow the point size of the application's font.
    large.setPixelSize(27);
    Edit_empfangX->setFont(large);
    grid->addWidget(label(QStringLiteral("Label_A1_A9"), QStringLiteral("A1-A9")), 0, 1);
    grid->addWidget(label(QStringLiteral("Label_X_Code"), QStringLiteral("X-Code"), Edit_empfangX),
                    1, 0);
    grid->addWidget(Edit_empfangX, 1, 1);

    Edit_befehl = shown_edit(QStringLiteral("Edit_befehl"), QStringLiteral("Befehl"));
    grid->addWidget(label(QStringLiteral("Label_Befehl"), QStringLiteral("Befehl"), Edit_befehl), 2,
                    0);
    grid->addWidget(Edit_befehl, 2, 1);
    Edit_Sensor = shown_edit(QStringLiteral("Edit_Sensor"), QStringLiteral("Sensor"));
    grid->addWidget(label(QStringLiteral("Label_Sensor"), QStringLiteral("Sensor"), Edit_Sensor), 3,
                    0);
    grid->addWidget(Edit_Sensor, 3, 1);

    grid->addWidget(label(QStringLiteral("Label_Status"), QStringLiteral("Status")), 0, 2);
    reception_test_progress = new QProgressBar;
    name(reception_test_progress, QStringLiteral("ProgressBar2"), QStringLiteral("Status"));
    reception_test_progress->setTextVisible(false);
    grid->addWidget(reception_test_progress, 1, 2, Qt::AlignTop);
    reception_state_label = new QLabel;
    name(reception_state_label, QStringLiteral("Label69"), QStringLiteral("Status"));
    QFont bold = reception_state_label->font();
    bold.setBold(true);
    reception_state_label->setFont(bold);
    grid->addWidget(reception_state_label, 2, 2);

    // Has no caption yet: show_running sets the text and the accessible name at the end of the
    // constructor.
    reception_test_button = new QPushButton;
    reception_test_button->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(reception_test_button, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    page->addWidget(Panel_Aussendungen);

    auto* run = new QHBoxLayout;
    figures = new FiguresBox(QStringLiteral("EM_Figures"), QStringLiteral("Laufender Test"),
                             empfang_figure_captions());
    open_run = new QPushButton(QStringLiteral("Lauf öffnen…"));
    name(open_run, QStringLiteral("EM_OpenRun"), QStringLiteral("Lauf öffnen…"));
    open_run->setToolTip(
        QStringLiteral("Zeigt die Zählung eines vergangenen Laufs aus seiner CSV-Datei"));
    // Hides itself on construction, so at first the figures of the running test are what is seen.
    run_view = new RunView(QStringLiteral("EM_RunFigures"), QStringLiteral("EM_Live"));
    auto* left = new QVBoxLayout;
    left->addWidget(figures);
    // Stretch 1 gives the run's text the height of this column while it is shown; the figures
    // above keep their natural height.
    left->addWidget(run_view, 1);
    left->addWidget(open_run, 0, Qt::AlignLeft);
    // Takes up the spare height while run_view is hidden, so that the figures and the button stay
    // at the top.
    left->addStretch(0);
    run->addLayout(left);
    counts_view = new QTableView;
    name(counts_view, QStringLiteral("EM_Counts"),
         QStringLiteral("Empfangene Codes nach Befehlsart und Zeile"));
    counts_view->setSelectionMode(QAbstractItemView::NoSelection);
    counts_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    counts_view->verticalHeader()->hide();
    // Rows just as high as a line of text plus 4 px, to fit many counts on the page.
    counts_view->verticalHeader()->setDefaultSectionSize(counts_view->fontMetrics().height() + 4);
    counts_view->horizontalHeader()->setStretchLastSection(true);
    run->addWidget(counts_view, 1);
    page->addLayout(run, 1);

    // Needs the status label, the bar and the button, so it must follow their creation.
    show_running(false);

    Edit_empfangX->setToolTip(QStringLiteral(
        "Die Ausgänge A1 bis A9 des letzten X-Codes: „+“, „o“ (im Editor „0“), „-“, „u“"));
    reception_test_button->setToolTip(QStringLiteral(
        "Schreibt jeden X-Code, den die ZK3 meldet, mit Befehl und Zeile in eine CSV-Datei"));
}

// Leaves out the figures box, whose labels are no input controls. Hidden widgets are listed too,
// as run_view may be shown later.
std::vector<QWidget*> ReceptionPage::reading_order() const {
    return {Edit_empfangX,  Edit_befehl,    Edit_Sensor, reception_test_button,
            run_view->text, run_view->live, open_run,    counts_view};
}

void ReceptionPage::show_xcode(const XcodeShown& shown) {
    Edit_empfangX->setText(shown.letters);
    Edit_befehl->setText(shown.kind);
    Edit_Sensor->setText(shown.row_name);
}

void ReceptionPage::show_running(bool running) {
    diag_style::show_test_state(running, reception_state_label, reception_test_progress,
                                reception_test_button, QStringLiteral("Empfangsdauertest starten"),
                                QStringLiteral("Empfangsdauertest beenden"));
}

// The columns are fitted to what the model holds at this call; rows or longer texts that arrive
// later do not widen them.
void ReceptionPage::show_counts(QAbstractItemModel* counts) {
    counts_view->setModel(counts);
    counts_view->resizeColumnsToContents();
}
