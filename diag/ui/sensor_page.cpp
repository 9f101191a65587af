/*
 * Lays out the sensor page in its constructor and afterwards puts ready-made texts and states into
 * the fields; it requests no data itself. The upper part holds the requests and the grid of sensor
 * fields, the lower one the Dauertest, the chart and a past run's figures. sun_edits and
 * report_edits fix the order in which show_sensor spreads its arrays over the fields, and
 * show_stale walks the same lists. resizeEvent fits the page to its width and finds the sun
 * captions by the names label_for gave them.
 */
#include "diag/ui/sensor_page.h"

#include "diag/live_figures.h"
#include "diag/ui/page_style.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QVBoxLayout>

using diag_style::name;

namespace {

QLineEdit* display_edit(const QString& object_name, const QString& label) {
    auto* e = new QLineEdit;
    name(e, object_name, label);
    diag_style::show_only(e);
    return e;
}

QPushButton* button(const QString& object_name, const QString& caption) {
    auto* b = new QPushButton(caption);
    name(b, object_name, caption);
    return b;
}

// The buddy must have its object name before this call, as the label's name is made from it:
// Edit_SO_NO gives Label_Edit_SO_NO. resizeEvent looks the sun captions up by these names.
QLabel* label_for(QWidget* buddy, const QString& text) {
    auto* l = new QLabel(text);
    name(l, QStringLiteral("Label_") + buddy->objectName(), text);
    l->setBuddy(buddy);
    return l;
}

// A labelled edit in the sensor grid: label on one line, edit below it.
QLineEdit* grid_edit(QGridLayout* grid, int line, int column, const QString& object_name,
                     const QString& label) {
    QLineEdit* e = display_edit(object_name, label);
    e->setFocusPolicy(Qt::ClickFocus);  // no tab stop of its own: it takes nothing
    // As high as its text: the chart below keeps the height.
    e->setFixedHeight(e->fontMetrics().height() + 6);
    grid->addWidget(label_for(e, label), 2 * line, column);
    grid->addWidget(e, 2 * line + 1, column);
    return e;
}

}  // namespace

SensorPage::SensorPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSensorstatus"));
    setAccessibleName(QStringLiteral("Sensorstatus"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);

    auto* requests = new QGridLayout;
    bt_get_prg_version =
        button(QStringLiteral("bt_get_prg_version"), QStringLiteral("get_prg_version"));
    Edit_prg_version =
        display_edit(QStringLiteral("Edit_prg_version"), QStringLiteral("Programmversion"));
    error_memory_button = button(QStringLiteral("Button3"), QStringLiteral("get_fehlerspeicher"));
    error_memory_edit = display_edit(QStringLiteral("Edit1"), QStringLiteral("Fehlerspeicher"));
    requests->addWidget(bt_get_prg_version, 0, 0);
    requests->addWidget(Edit_prg_version, 0, 1);
    // Both requests on one line: the page fits a laptop's height.
    requests->addWidget(error_memory_button, 0, 2);
    requests->addWidget(error_memory_edit, 0, 3);
    // Column 5 stays empty and takes the spare width, which pushes the time and the stale mark in
    // columns 6 and 7 to the right edge.
    requests->setColumnStretch(5, 1);
    // At the right end of the line above the heading "Sensordaten".
    stand = new QLabel;
    name(stand, QStringLiteral("SensorStand"), QStringLiteral("Stand der Sensordaten"));
    requests->addWidget(stand, 0, 6, Qt::AlignRight | Qt::AlignBottom);
    stale_ = new QLabel(QStringLiteral("veraltet"));
    name(stale_, QStringLiteral("SensorStale"), QStringLiteral("Sensordaten veraltet"));
    diag_style::set_text_colour(stale_, diag_style::kDarkRed);
    QFont stale_font = stale_->font();
    stale_font.setBold(true);
    stale_->setFont(stale_font);
    stale_->setToolTip(QStringLiteral(
        "Die ZK3 antwortet nicht oder die Leitung ist unterbrochen: die Werte sind alt"));
    stale_->hide();
    requests->addWidget(stale_, 0, 7, Qt::AlignRight | Qt::AlignBottom);
    page->addLayout(requests);

    auto* sensors = new QGroupBox(QStringLiteral("Sensordaten"));
    name(sensors, QStringLiteral("GroupBox_Sensordaten"), QStringLiteral("Sensordaten"));
    auto* grid = new QGridLayout(sensors);
    // Close rows: the chart below needs the height.
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(6, 2, 6, 4);
    Edit_Regenmeldung =
        grid_edit(grid, 0, 0, QStringLiteral("Edit_Regenmeldung"), QStringLiteral("Regenmeldung"));
    Edit_WR = grid_edit(grid, 1, 0, QStringLiteral("Edit_WR"), QStringLiteral("Windrichtung"));
    Edit_Windspeed = grid_edit(grid, 2, 0, QStringLiteral("Edit_Windspeed"),
                               QStringLiteral("Windgeschwindigkeit [km/h]"));
    Bt_get_sensordaten =
        button(QStringLiteral("Bt_get_sensordaten"), QStringLiteral("Sensordaten abfragen"));
    bt_sensorpruefung =
        button(QStringLiteral("bt_sensorpruefung"), QStringLiteral("Sensorprüfung…"));
    // On the line of the service fields: the chart below keeps the height.
    grid->addWidget(Bt_get_sensordaten, 7, 0, Qt::AlignLeft);
    // The check on the line of the requests: the first column stays as wide as its captions.
    requests->addWidget(bt_sensorpruefung, 0, 4);

    QLineEdit** sun[12] = {&Edit_SO_NO, &Edit_SO_NM, &Edit_SO_NU, &Edit_SO_OO,
                           &Edit_SO_OM, &Edit_SO_OU, &Edit_SO_SO, &Edit_SO_SM,
                           &Edit_SO_SU, &Edit_SO_WO, &Edit_SO_WM, &Edit_SO_WU};
    const char* facades = "NOSW";
    const char* levels = "OMU";
    for (int f = 0; f < 4; ++f)
        for (int l = 0; l < 3; ++l) {
            const QString row = QString(QLatin1Char(facades[f])) + QLatin1Char(levels[l]);
            *sun[f * 3 + l] = grid_edit(grid, l, f + 1, QStringLiteral("Edit_SO_") + row,
                                        QStringLiteral("Sonnensensor %1 [klx]").arg(row));
        }
    Edit_Service_Nord =
        grid_edit(grid, 3, 1, QStringLiteral("Edit_Service_Nord"), QStringLiteral("Service Nord"));
    Edit_Service_Ost =
        grid_edit(grid, 3, 2, QStringLiteral("Edit_Service_Ost"), QStringLiteral("Service Ost"));
    // The object name has the umlaut that the member's name lacks; a lookup by name needs it.
    Edit_Service_Sued =
        grid_edit(grid, 3, 3, QStringLiteral("Edit_Service_Süd"), QStringLiteral("Service Süd"));
    Edit_Service_West =
        grid_edit(grid, 3, 4, QStringLiteral("Edit_Service_West"), QStringLiteral("Service West"));
    page->addWidget(sensors);

    auto* test = new QGroupBox(QStringLiteral("Dauertest"));
    name(test, QStringLiteral("GroupBox_Dauertest"), QStringLiteral("Dauertest"));
    auto* tl = new QGridLayout(test);
    bt_ZK3_DT = button(QStringLiteral("bt_ZK3_DT"), QStringLiteral("Dauertest starten"));
    Edit_AInt = new QLineEdit(QStringLiteral("30"));
    name(Edit_AInt, QStringLiteral("Edit_AInt"), QStringLiteral("Abfrageintervall [s]"));
    // Digits alone can be typed, but an empty field, 0 and a very long number also match, so the
    // text still has to be checked where it is turned into seconds.
    Edit_AInt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit_AInt));
    auto* status = new QLabel(QStringLiteral("Status"));
    name(status, QStringLiteral("Label_Status"), QStringLiteral("Status"));
    sensor_test_progress = new QProgressBar;
    name(sensor_test_progress, QStringLiteral("ProgressBar1"), QStringLiteral("Status"));
    sensor_test_progress->setTextVisible(false);
    // Some styles want a wide bar; it shows only that the test runs.
    sensor_test_progress->setMinimumWidth(40);
    L_aktiv = new QLabel;
    name(L_aktiv, QStringLiteral("L_aktiv"), QStringLiteral("Status"));
    QFont bold = L_aktiv->font();
    bold.setBold(true);
    L_aktiv->setFont(bold);
    // The interval first: it is set before the test starts. One column of
    // controls beside the figures, so the chart has the width beside them.
    tl->setVerticalSpacing(2);
    tl->addWidget(label_for(Edit_AInt, QStringLiteral("Abfrageintervall [s]")), 0, 0);
    tl->addWidget(Edit_AInt, 1, 0);
    tl->addWidget(bt_ZK3_DT, 2, 0);
    tl->addWidget(status, 3, 0);
    tl->addWidget(sensor_test_progress, 4, 0);
    tl->addWidget(L_aktiv, 5, 0);
    // The controls end at row 6; row 7 takes the spare height and so keeps them together at the
    // top.
    tl->setRowStretch(7, 1);
    figures = new FiguresBox(QStringLiteral("DT_Figures"), QStringLiteral("Laufender Test"),
                             sensor_figure_captions(), QStringLiteral("DT_OpenFolder"));
    tl->addWidget(figures, 0, 1, 7, 1);
    // Under the test's own controls: the figures keep the width for the chart.
    tl->addWidget(figures->open_folder, 6, 0, Qt::AlignTop);

    // The chart beside the test: at a laptop's height both are in sight.
    chart = new SensorChart;
    // A past run's figures beside the chart while it is shown.
    run_view = new RunView(QStringLiteral("RunFigures"), QStringLiteral("ChartLive"));
    // Kept in a member because resizeEvent turns it between a row and a column. The test gets no
    // stretch, while the chart and a past run share the room 3 to 1; while hidden, the past run
    // takes none.
    lower_ = new QBoxLayout(QBoxLayout::LeftToRight);
    lower_->addWidget(test, 0);
    lower_->addWidget(chart, 3);
    lower_->addWidget(run_view, 1);
    page->addLayout(lower_, 1);

    show_dauertest(false);

    bt_get_prg_version->setToolTip(QStringLiteral("Fragt die Programmversion der ZK3 ab"));
    error_memory_button->setToolTip(QStringLiteral("Fragt den Fehlerspeicher der ZK3 ab"));
    Bt_get_sensordaten->setToolTip(QStringLiteral("Fragt den Sensorstatus einmal ab"));
    bt_sensorpruefung->setToolTip(
        QStringLiteral("Führt Schritt für Schritt durch die Prüfung von Wind, Regen und Sonne"));
    Edit_AInt->setToolTip(QStringLiteral("Abstand der Abfragen des Dauertests in Sekunden"));
    bt_ZK3_DT->setToolTip(QStringLiteral(
        "Fragt im Abfrageintervall den Sensorstatus ab und schreibt jede Antwort in eine "
        "CSV-Datei"));
}

void SensorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Adds up the least widths of the row's widgets, each with one spacing, which is one more than
    // the gaps between them: minima of 200 and 300 with a spacing of 6 need 512. isHidden() is
    // asked rather than isVisible(), which is false for each child while the page itself is not
    // shown.
    const auto needed = [](QBoxLayout* row) {
        int width = 0;
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget(); w && !w->isHidden())
                // As the layout takes it: a minimum set on the widget, else its hint's.
                width +=
                    (w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width()) +
                    row->spacing();
        return width;
    };
    const QMargins m = layout()->contentsMargins();
    const int room = width() - m.left() - m.right();
    // The test, the chart and a past run side by side, or where they do not fit, one
    // under the other.
    lower_->setDirection(room < needed(lower_) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The sun sensors' units on a line of their own where their captions do not fit.
    auto* grid = Edit_SO_NO->parentWidget();
    // Estimates the width the grid needs with its captions on one line, beginning with the box's
    // own margins.
    int captions =
        grid->layout()->contentsMargins().left() + grid->layout()->contentsMargins().right();
    const QFontMetrics fm = fontMetrics();
    // The first column counts with the wind speed caption or the request button, whichever is
    // wider in the current font.
    captions += std::max(fm.horizontalAdvance(QStringLiteral("Windgeschwindigkeit [km/h]")),
                         Bt_get_sensordaten->sizeHint().width());
    // Four columns of sun fields, each measured by one sample caption plus 12 pixels.
    captions += 4 * (fm.horizontalAdvance(QStringLiteral("Sonnensensor NM [klx]")) + 12);
    // The twelve captions get the same setting, so the lines of the grid stay even. A caption that
    // is not found by its name is passed over.
    for (QLineEdit* e : sun_edits())
        if (auto* label = grid->findChild<QLabel*>(QStringLiteral("Label_") + e->objectName()))
            label->setWordWrap(room < captions);
}

// Runs from the requests over the test and the chart to a past run. The wind, rain, sun and
// service fields are left out: grid_edit gives them the focus by click alone.
std::vector<QWidget*> SensorPage::reading_order() const {
    return {bt_get_prg_version,   Edit_prg_version,   error_memory_button, error_memory_edit,
            bt_sensorpruefung,    Bt_get_sensordaten, Edit_AInt,           bt_ZK3_DT,
            figures->open_folder, chart->ChartAll,    chart->open_run,     chart->SaveChart,
            run_view->text,       run_view->live};
}

// The position is the index into the view's SO, so a changed order would put readings into the
// wrong fields without an error. The pointers are valid once the constructor's loop has filled the
// members.
std::array<QLineEdit*, 12> SensorPage::sun_edits() const {
    return {Edit_SO_NO, Edit_SO_NM, Edit_SO_NU, Edit_SO_OO, Edit_SO_OM, Edit_SO_OU,
            Edit_SO_SO, Edit_SO_SM, Edit_SO_SU, Edit_SO_WO, Edit_SO_WM, Edit_SO_WU};
}

// Rain comes first, then the four service reports; show_sensor reads the view's Meldung by the
// same index.
std::array<QLineEdit*, 5> SensorPage::report_edits() const {
    return {Edit_Regenmeldung, Edit_Service_Nord, Edit_Service_Ost, Edit_Service_Sued,
            Edit_Service_West};
}

// Replaces the texts of the fields and leaves the time and the stale mark alone, which have
// show_stand and show_stale. SO needs at least 12 entries and Meldung 5, as the number of fields
// sets the loops' ends.
void SensorPage::show_sensor(const SensorView& view) {
    Edit_WR->setText(view.WR);
    Edit_Windspeed->setText(view.Windspeed);
    const auto sun = sun_edits();
    for (std::size_t i = 0; i < sun.size(); ++i) sun[i]->setText(view.SO[i]);
    const auto reports = report_edits();
    for (std::size_t i = 0; i < reports.size(); ++i) reports[i]->setText(view.Meldung[i]);
}

// The accessible name carries the time as well, so a screen reader tells it and not just a fixed
// caption.
void SensorPage::show_stand(const QString& time) {
    stand->setText(QStringLiteral("Stand ") + time);
    stand->setAccessibleName(QStringLiteral("Stand der Sensordaten ") + time);
}

// The colour alone changes, and the last time stays in sight. The normal colour is taken from the
// palette at the time of the call.
void SensorPage::show_stand_interrupted(bool interrupted) {
    diag_style::set_text_colour(
        stand, interrupted ? diag_style::kRed : palette().color(QPalette::WindowText));
}

// Besides the mark, the 2 + 12 + 5 = 19 fields that show_sensor fills are switched together, so an
// old value does not pass for a current one beside the others.
void SensorPage::show_stale(bool stale) {
    stale_->setVisible(stale);
    auto fields = std::vector<QLineEdit*>{Edit_WR, Edit_Windspeed};
    for (QLineEdit* e : sun_edits()) fields.push_back(e);
    for (QLineEdit* e : report_edits()) fields.push_back(e);
    for (QLineEdit* e : fields) diag_style::show_value_stale(e, stale);
}

// The constructor calls this with false to set the state of a stopped test. The interval is locked
// while the test runs and can be edited again after it.
void SensorPage::show_dauertest(bool running) {
    diag_style::show_test_state(running, L_aktiv, sensor_test_progress, bt_ZK3_DT,
                                QStringLiteral("Dauertest starten"),
                                QStringLiteral("Dauertest beenden"));
    Edit_AInt->setEnabled(!running);
}
