/*
 * Builds the dialog once and afterwards refills the same widgets from the SensorCheck handed to
 * show_check, keeping no pointer to it. The buttons change nothing in the check: their clicks go
 * out as signals, and the new state comes back with the next show_check. Two flags carry over
 * between calls, running_ from show_check and blocked_ from set_blocked, and the start button
 * needs both to be false. The close button, Escape and the window's own close end in done(), where
 * the close guard can refuse.
 */
#include "diag/ui/sensor_check_dialog.h"

#include "diag/ui/page_style.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using diag_style::name;

namespace {

QLabel* shown_label(const QString& object_name, const QString& accessible) {
    auto* l = new QLabel;
    name(l, object_name, accessible);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Text and accessible name change together, since a fixed accessible name would keep a screen
// reader from telling the new value. Caption "Restzeit" with text "12 s" gives the accessible name
// "Restzeit: 12 s".
void set_shown(QLabel* label, const QString& caption, const QString& text) {
    label->setText(text);
    label->setAccessibleName(caption + QStringLiteral(": ") + text);
}

// The order is shared with the cells built in show_check, which are written by column index;
// column 1 takes the verdict's colour there, and the last column is the one that stretches. A new
// column needs its cell at the same place in that list.
const QStringList kColumns = {QStringLiteral("Schritt"),  QStringLiteral("Ergebnis"),
                              QStringLiteral("Ziel"),     QStringLiteral("Startwert"),
                              QStringLiteral("Erreicht"), QStringLiteral("Notiz"),
                              QStringLiteral("Grund")};

QColor verdict_colour(StepVerdict verdict, const QColor& text) {
    switch (verdict) {
        case StepVerdict::Passed:
            return {0, 110, 0};
        case StepVerdict::Failed:
            return {180, 0, 0};
        case StepVerdict::NotTestable:
        case StepVerdict::Interrupted:
            return {170, 85, 0};
        default:
            return text;
    }
}

}  // namespace

SensorCheckDialog::SensorCheckDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Sensorpruefung"));
    setWindowTitle(QStringLiteral("Sensorprüfung"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QHBoxLayout;
    wind_target = new QSpinBox;
    name(wind_target, QStringLiteral("SC_Windziel"), QStringLiteral("Ziel Windrad [km/h]"));
    // The range comes before the value: a spin box starts with 0 to 99 and cuts a value to its
    // range, so a default above 99 would be lost. The same holds for the step time below.
    wind_target->setRange(1, 255);
    wind_target->setValue(CheckSettings{}.wind_kmh);
    step_time = new QSpinBox;
    name(step_time, QStringLiteral("SC_Schrittzeit"), QStringLiteral("Zeit je Schritt [s]"));
    step_time->setRange(5, 3600);
    step_time->setValue(CheckSettings{}.step_seconds);
    auto* wind_caption = new QLabel(QStringLiteral("Ziel Windrad [km/h]"));
    wind_caption->setBuddy(wind_target);
    auto* time_caption = new QLabel(QStringLiteral("Zeit je Schritt [s]"));
    time_caption->setBuddy(step_time);
    settings->addWidget(wind_caption);
    settings->addWidget(wind_target);
    settings->addSpacing(16);
    settings->addWidget(time_caption);
    settings->addWidget(step_time);
    settings->addStretch(1);
    start_button = new QPushButton(QStringLiteral("Prüfung starten"));
    name(start_button, QStringLiteral("SC_Start"), start_button->text());
    settings->addWidget(start_button);
    layout->addLayout(settings);

    blocked_label = shown_label(QStringLiteral("SC_Hinweis"), QStringLiteral("Hinweis"));
    diag_style::set_text_colour(blocked_label, diag_style::kRed);
    blocked_label->hide();
    layout->addWidget(blocked_label);

    auto* now = new QGridLayout;
    step_label = shown_label(QStringLiteral("SC_Schritt"), QStringLiteral("Schritt"));
    QFont big = step_label->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    step_label->setFont(big);
    instruction_label = shown_label(QStringLiteral("SC_Anleitung"), QStringLiteral("Anleitung"));
    value_label = shown_label(QStringLiteral("SC_Wert"), QStringLiteral("Wert"));
    value_label->setFont(big);
    target_label = shown_label(QStringLiteral("SC_Ziel"), QStringLiteral("Ziel"));
    time_label = shown_label(QStringLiteral("SC_Restzeit"), QStringLiteral("Restzeit"));
    time_bar = new QProgressBar;
    name(time_bar, QStringLiteral("SC_Zeitbalken"), QStringLiteral("Restzeit"));
    time_bar->setTextVisible(false);
    now->addWidget(step_label, 0, 0, 1, 2);
    now->addWidget(instruction_label, 1, 0, 1, 2);
    now->addWidget(new QLabel(QStringLiteral("Wert")), 2, 0);
    now->addWidget(value_label, 2, 1);
    now->addWidget(new QLabel(QStringLiteral("Ziel")), 3, 0);
    now->addWidget(target_label, 3, 1);
    now->addWidget(new QLabel(QStringLiteral("Restzeit")), 4, 0);
    now->addWidget(time_label, 4, 1);
    now->addWidget(time_bar, 5, 0, 1, 2);
    now->setColumnStretch(1, 1);
    layout->addLayout(now);

    auto* skip_line = new QHBoxLayout;
    note_edit = new QLineEdit;
    name(note_edit, QStringLiteral("SC_Notiz"), QStringLiteral("Notiz zum Überspringen"));
    note_edit->setPlaceholderText(QStringLiteral("Notiz zum Überspringen (freiwillig)"));
    skip_button = new QPushButton(QStringLiteral("Überspringen"));
    name(skip_button, QStringLiteral("SC_Ueberspringen"), skip_button->text());
    skip_line->addWidget(note_edit, 1);
    skip_line->addWidget(skip_button);
    layout->addLayout(skip_line);

    // One row for each step, the row number being the step's number: show_check casts the row to
    // CheckStep.
    results = new QTableWidget(kCheckSteps, static_cast<int>(kColumns.size()));
    name(results, QStringLiteral("SC_Ergebnisse"), QStringLiteral("Ergebnisse"));
    results->setHorizontalHeaderLabels(kColumns);
    results->verticalHeader()->hide();
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->setSelectionMode(QAbstractItemView::NoSelection);
    // The reason takes the room left and wraps.
    results->horizontalHeader()->setStretchLastSection(true);
    results->setWordWrap(true);
    // resizeRowsToContents in show_check grows a row for wrapped text but would also shrink it to
    // the text's height; the minimum holds it at the default height.
    results->verticalHeader()->setMinimumSectionSize(
        results->verticalHeader()->defaultSectionSize());
    // show_check writes through item(row, col), which is null for a cell that was never filled, so
    // each cell gets its item here. The table owns the items.
    for (int row = 0; row < kCheckSteps; ++row)
        for (int col = 0; col < results->columnCount(); ++col)
            results->setItem(row, col, new QTableWidgetItem);
    layout->addWidget(results, 1);

    auto* buttons = new QHBoxLayout;
    save_button = new QPushButton(QStringLiteral("Ergebnis speichern…"));
    name(save_button, QStringLiteral("SC_Speichern"), save_button->text());
    close_button = new QPushButton(QStringLiteral("Schließen"));
    name(close_button, QStringLiteral("SC_Schliessen"), close_button->text());
    repeat_button = new QPushButton(QStringLiteral("Schritt wiederholen"));
    name(repeat_button, QStringLiteral("SC_Wiederholen"), repeat_button->text());
    repeat_button->setToolTip(
        QStringLiteral("Wiederholt den ersten unterbrochenen oder abgebrochenen Schritt."));
    buttons->addWidget(save_button);
    buttons->addWidget(repeat_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then click
    // the one with the focus, even the one that closes the dialog. With both switched off, Enter
    // is left to keyPressEvent.
    for (QPushButton* b : {start_button, skip_button, repeat_button, save_button, close_button}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    skip_button->setToolTip(QStringLiteral("Enter überspringt den Schritt."));
    connect(start_button, &QPushButton::clicked, this, &SensorCheckDialog::start_requested);
    connect(skip_button, &QPushButton::clicked, this, &SensorCheckDialog::skip_requested);
    connect(repeat_button, &QPushButton::clicked, this, &SensorCheckDialog::repeat_requested);
    connect(save_button, &QPushButton::clicked, this, &SensorCheckDialog::save_requested);
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 540);
}

// A guard that returns false leaves the dialog as it is, with no ended() and no hiding; without a
// guard, closing goes ahead. ended() is sent before the base class hides the dialog, so directly
// connected receivers still find it open.
void SensorCheckDialog::done(int result) {
    if (may_close_ && !may_close_()) return;
    emit ended();
    QDialog::done(result);
}

// Other keys, Escape among them, keep the QDialog behaviour. Enter is accepted even when no step
// runs, so it does not travel on to a parent. running_ is the state of the last show_check.
void SensorCheckDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (running_) emit skip_requested();
}

CheckSettings SensorCheckDialog::settings() const {
    return {.wind_kmh = wind_target->value(), .step_seconds = step_time->value()};
}

// Reading empties the field, so a note belongs to one skipped step and a second call returns an
// empty text.
QString SensorCheckDialog::take_note() {
    QString note = note_edit->text();
    note_edit->clear();
    return note;
}

// An empty reason unblocks: it hides the hint, clears the tooltip and enables the start button
// unless a check runs. show_check sets that button by the same condition, so neither call undoes
// the other.
void SensorCheckDialog::set_blocked(const QString& why) {
    blocked_ = !why.isEmpty();
    set_shown(blocked_label, QStringLiteral("Hinweis"), why);
    blocked_label->setVisible(blocked_);
    start_button->setEnabled(!running_ && !blocked_);
    start_button->setToolTip(why);
}

void SensorCheckDialog::show_check(const SensorCheck& check) {
    running_ = check.running();
    start_button->setEnabled(!running_ && !blocked_);
    wind_target->setEnabled(!running_);
    step_time->setEnabled(!running_);
    skip_button->setEnabled(running_);
    // Repeating needs an idle, unblocked check with a step that was cut short; cut_step() is empty
    // when there is none.
    repeat_button->setEnabled(!running_ && !blocked_ && check.cut_step().has_value());
    note_edit->setEnabled(running_);
    save_button->setEnabled(check.started() && !running_);

    // Once started, the check's own settings count: the spin boxes can be edited again after its
    // end, and the table must go on showing the targets it was run with. settings() returns by
    // value, so the expression makes a temporary, which the const reference keeps alive to the end
    // of the method.
    const CheckSettings& s = running_ || check.started() ? check.settings() : settings();
    if (const auto at = check.current()) {
        const CheckStepResult& r = check.results()[static_cast<std::size_t>(*at)];
        set_shown(step_label, QStringLiteral("Schritt"),
                  QStringLiteral("Schritt %1 von %2: %3")
                      .arg(*at + 1)
                      .arg(kCheckSteps)
                      .arg(check_step_name(r.step)));
        set_shown(instruction_label, QStringLiteral("Anleitung"), check_step_instruction(r.step));
        set_shown(value_label, QStringLiteral("Wert"), r.live_text());
        set_shown(target_label, QStringLiteral("Ziel"), r.target_text(s));
        set_shown(time_label, QStringLiteral("Restzeit"),
                  QStringLiteral("%1 s").arg(check.seconds_left()));
        // Range first, as a progress bar ignores a value outside its range. The bar runs down:
        // with 30 s a step and 12 s left it stands at 40 percent.
        time_bar->setRange(0, s.step_seconds);
        time_bar->setValue(check.seconds_left());
    } else {
        set_shown(step_label, QStringLiteral("Schritt"),
                  !check.started()     ? QStringLiteral("Bereit")
                  : check.all_passed() ? QStringLiteral("Alle Schritte bestanden")
                                       : QStringLiteral("Prüfung beendet"));
        set_shown(instruction_label, QStringLiteral("Anleitung"),
                  check.started() ? QString()
                                  : QStringLiteral("„Prüfung starten“ führt Schritt für Schritt "
                                                   "durch die Sensoren."));
        for (QLabel* l : {value_label, target_label, time_label})
            set_shown(l, QString(), QString());
        // Draws an empty bar; a range of 0 to 0 would show as a moving busy bar instead.
        time_bar->setRange(0, 1);
        time_bar->setValue(0);
    }

    for (int row = 0; row < kCheckSteps; ++row) {
        const CheckStepResult& r = check.results()[static_cast<std::size_t>(row)];
        const QString verdict = check.started() ? verdict_text(r.verdict) : QString();
        const QStringList cells = {check_step_name(static_cast<CheckStep>(row)),
                                   verdict,
                                   check.started() ? r.target_text(s) : QString(),
                                   r.first_text(),
                                   r.reached_text(),
                                   r.note,
                                   r.reason};
        for (int col = 0; col < results->columnCount(); ++col)
            results->item(row, col)->setText(cells[col]);
        // The colour is set on each pass, the plain one included, so a repeated step does not keep
        // the colour of its earlier verdict.
        results->item(row, 1)->setForeground(
            verdict_colour(r.verdict, palette().color(QPalette::Text)));
    }
    // Columns before rows: the height of a wrapped text depends on its column's width. The last
    // column is left out because it stretches over the rest.
    for (int col = 0; col + 1 < results->columnCount(); ++col) results->resizeColumnToContents(col);
    results->resizeRowsToContents();
}
