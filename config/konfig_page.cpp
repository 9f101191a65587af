/*
 * Builds the configuration page as a scrolling grid of combos, edits and check boxes with buttons
 * below, and keeps its enabling rules and refusal marks up to date. The controls hold the state:
 * values() collects it for the checks, while load_fields() and restore() write it back through the
 * same widgets, so box changes made in code run the same rules as clicks. Each edit also carries a
 * dynamic property telling whether the user typed into it, and mark_refusals() flags only those.
 * The constructor has to build the controls before it connects them. Snapshots are plain lists
 * matched to controls by position, so the helpers that list the controls fix their layout.
 */
#include "config/konfig_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

// For the combos made by output_combo, a typed text that matches no item reads as index -1,
// because follow_edit_text has moved the index there.
int combo_to_code(const QComboBox* combo) {
    return item_to_code(combo->currentIndex());
}

void code_to_combo(QComboBox* combo, int code) {
    combo->setCurrentIndex(code_to_item(code));
}

int checkbox_to_bit(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

void bit_to_checkbox(QCheckBox* box, int bit) {
    box->setChecked(bit == 1);
}

namespace {

// Dynamic properties of the threshold and delay edits.
constexpr const char* kTyped = "zk3_typed";      // the user typed into it
// Holds the last result of mark_refusals(); marked() reads it back instead of running the checks
// again.
constexpr const char* kRefused = "zk3_refused";  // marked as refused

// Grid columns.
constexpr int kColA1 = 0;
// The outputs fill columns 0 to 5, starting at kColA1, so this has to stay equal to kKonfigOutputs
// or the caption lands on top of a combo.
constexpr int kColCaption = 6;
constexpr int kColCb = 7;
constexpr int kColSw = 8;
constexpr int kColCbSonne = 9;
constexpr int kColVzOut = 10;
constexpr int kColVzIn = 11;
constexpr int kColSwWi = 12;
constexpr int kColCbWi = 13;

// Grid rows.
constexpr int kRowGroups = 0;
constexpr int kRowHeaders = 1;
constexpr int kRowFirst = 2;
// With 13 rows from grid row 2 on, the storm line lands on 15, VZ Wind on 16, the caption of the
// further flags on 17 and Ethernet on 18.
constexpr int kRowSturm = kRowFirst + kKonfigRows;
constexpr int kRowVzWind = kRowSturm + 1;
constexpr int kRowFurther = kRowVzWind + 1;
constexpr int kRowEtnet = kRowFurther + 1;

QLabel* header(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Qt keeps the old index while a typed text matches no item; the index must
// follow the text so that such a text counts as "no item selected".
void follow_edit_text(QComboBox* combo) {
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString& text) {
        const int found = combo->findText(text);
        // Covers both a text that is the selected item's own and further typing while the index is
        // already -1, so only a real change of match goes on.
        if (found == combo->currentIndex()) return;
        if (found >= 0) {
            combo->setCurrentIndex(found);
            return;
        }
        QLineEdit* edit = combo->lineEdit();
        const int cursor = edit->cursorPosition();
        // Without the blocker, emptying the edit and setting its text again would emit
        // editTextChanged and enter this lambda again halfway through. The combo's own
        // currentIndexChanged stays silent for this step too.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);  // also empties the edit
        edit->setText(text);
        // Setting the text moves the cursor to its end; putting it back lets the user go on typing
        // in the middle of a text.
        edit->setCursorPosition(cursor);
    });
}

QComboBox* output_combo(const QString& name, const QString& accessible, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(accessible);
    combo->setEditable(true);
    // Pressing Enter on a text that matches no item must not add it to the list, since the item
    // positions are what item_to_code and code_to_item translate.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < kOutputItemCount; ++i) combo->addItem(output_item_text(i));
    // Selected before follow_edit_text is connected, so the start value does not pass through that
    // handler.
    combo->setCurrentIndex(kOutputStartItem);
    follow_edit_text(combo);
    return combo;
}

// The validator restricts typing to digits but lets an empty text through, and setText() can still
// put in a text it would reject. Limits on the number are not enforced here; they come from
// konfig_edit_refusal in mark_refusals().
QLineEdit* digit_edit(const QString& name, const QString& accessible, const QString& text,
                      QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(60);
    return edit;
}

QCheckBox* check_box(const QString& name, const QString& accessible, QWidget* parent,
                     const QString& text = {}) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    return box;
}

}  // namespace

// The order matters: connect_rules() needs the controls, and explain_controls() ends in
// mark_refusals(), which reads the typed flags that connect_rules() sets up. The tab order is
// chained in pairs, first to second, second to third and so on, which also needs every control to
// exist.
KonfigPage::KonfigPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KonfigPage"));
    build_layout();
    connect_rules();
    explain_controls();
    const std::vector<QWidget*> order = reading_order();
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void KonfigPage::build_layout() {
    auto* outer = new QVBoxLayout(this);
    // Created without a parent; grid_scroll takes ownership in setWidget() at the end of the grid.
    // Controls made with the page as parent move under this widget when they are added to its
    // layout.
    auto* rows_holder = new QWidget;
    rows_holder->setObjectName(QStringLiteral("KonfigGrid"));
    auto* grid = new QGridLayout(rows_holder);
    grid_scroll = new QScrollArea(this);
    grid_scroll->setObjectName(QStringLiteral("KonfigScroll"));
    grid_scroll->setWidgetResizable(true);
    grid_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(grid_scroll, 1);

    const QString aktiv = QStringLiteral("aktiv");
    const QString sonnensensor = QStringLiteral("Sonnensensor");
    const QString windsensor = QStringLiteral("Windsensor");
    const QString sw_klx = QStringLiteral("SW [klx]");
    const QString vz_out = QStringLiteral("VZ OUT[Min]");
    const QString vz_in = QStringLiteral("VZ IN[Min]");
    const QString sw_kmh = QStringLiteral("SW [km/h]");

    grid->addWidget(header(QStringLiteral("A7-9 werden automatisch eingefügt!"), this), kRowGroups,
                    kColA1, 1, kKonfigOutputs);
    // Spans columns 8 to 11, from SW to VZ IN; the wind caption beside it spans 12 and 13.
    grid->addWidget(header(sonnensensor, this), kRowGroups, kColSw, 1, 4);
    grid->addWidget(header(windsensor, this), kRowGroups, kColSwWi, 1, 2);

    for (int i = 0; i < kKonfigOutputs; ++i)
        grid->addWidget(header(QStringLiteral("A%1").arg(i + 1), this), kRowHeaders, kColA1 + i);
    grid->addWidget(header(aktiv, this), kRowHeaders, kColCb);
    grid->addWidget(header(sw_klx, this), kRowHeaders, kColSw);
    grid->addWidget(header(aktiv, this), kRowHeaders, kColCbSonne);
    grid->addWidget(header(vz_out, this), kRowHeaders, kColVzOut);
    grid->addWidget(header(vz_in, this), kRowHeaders, kColVzIn);
    grid->addWidget(header(sw_kmh, this), kRowHeaders, kColSwWi);
    grid->addWidget(header(aktiv, this), kRowHeaders, kColCbWi);

    const QString zero = QStringLiteral("0");
    for (int r = 0; r < kKonfigRows; ++r) {
        const int g = kRowFirst + r;
        const QString caption = row_caption(r);
        const QString prefix = caption + u' ';
        for (int i = 0; i < kKonfigOutputs; ++i) {
            xx_A[r][i] = output_combo(konfig_output_name(r, i),
                                      prefix + QStringLiteral("A%1").arg(i + 1), this);
            grid->addWidget(xx_A[r][i], g, kColA1 + i);
        }
        grid->addWidget(new QLabel(caption, this), g, kColCaption);
        xx_CB[r] = check_box(konfig_box_name(KonfigBox::Row, r), prefix + aktiv, this);
        grid->addWidget(xx_CB[r], g, kColCb, Qt::AlignCenter);
        // The RE row has outputs and a row switch but no sensors. The zone arrays have 12 entries
        // against 13 rows, so the row left out here has to be the last one, or the indexing below
        // would run past their end.
        if (r == kRowRe) continue;

        SW_xx[r] = digit_edit(konfig_edit_name(KonfigEdit::SW, r), prefix + sw_klx, zero, this);
        // The accessible name adds the sensor, because a row has three boxes headed "aktiv" that
        // would otherwise sound alike.
        CB_Sonne_xx[r] = check_box(konfig_box_name(KonfigBox::Sonne, r),
                                   prefix + sonnensensor + u' ' + aktiv, this);
        VZ_OUT_xx[r] =
            digit_edit(konfig_edit_name(KonfigEdit::VZ_OUT, r), prefix + vz_out, zero, this);
        VZ_IN_xx[r] =
            digit_edit(konfig_edit_name(KonfigEdit::VZ_IN, r), prefix + vz_in, zero, this);
        SW_WI_xx[r] =
            digit_edit(konfig_edit_name(KonfigEdit::SW_WI, r), prefix + sw_kmh, zero, this);
        CB_WI_xx[r] = check_box(konfig_box_name(KonfigBox::Wind, r),
                                prefix + windsensor + u' ' + aktiv, this);
        grid->addWidget(SW_xx[r], g, kColSw);
        grid->addWidget(CB_Sonne_xx[r], g, kColCbSonne, Qt::AlignCenter);
        grid->addWidget(VZ_OUT_xx[r], g, kColVzOut);
        grid->addWidget(VZ_IN_xx[r], g, kColVzIn);
        grid->addWidget(SW_WI_xx[r], g, kColSwWi);
        grid->addWidget(CB_WI_xx[r], g, kColCbWi, Qt::AlignCenter);
    }

    const QString sturm_label = QStringLiteral("SW Sturm Alle Fassaden");
    auto* sturm = new QLabel(sturm_label, this);
    sturm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label covers columns 8 to 11, so that the edit stands under the SW [km/h] column and its
    // box under the wind boxes.
    grid->addWidget(sturm, kRowSturm, kColSw, 1, kColSwWi - kColSw);
    SW_Sturm = digit_edit(konfig_edit_name(KonfigEdit::SW_Sturm, 0), sturm_label, zero, this);
    grid->addWidget(SW_Sturm, kRowSturm, kColSwWi);
    CB_Sturm = check_box(konfig_box_name(KonfigBox::Sturm, 0), sturm_label + u' ' + aktiv, this);
    grid->addWidget(CB_Sturm, kRowSturm, kColCbWi, Qt::AlignCenter);

    const QString vz_wind_label = QStringLiteral("VZ Wind [s]");
    auto* vz_wind = new QLabel(vz_wind_label, this);
    vz_wind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(vz_wind, kRowVzWind, kColSw, 1, kColSwWi - kColSw);
    VZ_Wind = digit_edit(konfig_edit_name(KonfigEdit::VZ_Wind, 0), vz_wind_label,
                         QStringLiteral("5"), this);
    grid->addWidget(VZ_Wind, kRowVzWind, kColSwWi);
    grid->addWidget(new QLabel(QStringLiteral("1-60s"), this), kRowVzWind, kColCbWi);

    grid->addWidget(new QLabel(QStringLiteral("Weitere aktiv Flaggen"), this), kRowFurther, kColA1,
                    1, kKonfigOutputs);
    const QString ethernet = QStringLiteral("Ethernet");
    CB_ETNET = check_box(konfig_box_name(KonfigBox::Etnet, 0), ethernet, this, ethernet);
    grid->addWidget(CB_ETNET, kRowEtnet, kColA1, 1, kKonfigOutputs);
    // An empty row below the last one takes the spare height, which keeps the rows packed at the
    // top on a tall window.
    grid->setRowStretch(kRowEtnet + 1, 1);
    grid_scroll->setWidget(rows_holder);

    // Two lines, so that the row fits a laptop's width: the buttons, and
    // under the send button its check box.
    auto* buttons = new QGridLayout;
    int column = 0;
    // Captures column by reference, so each call places its button one column further right; the
    // order of the calls is the order on screen.
    const auto button = [this, buttons, &column](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(text);
        buttons->addWidget(b, 0, column++);
        return b;
    };
    Button_LADE_KONFIG = button("Button_LADE_KONFIG", QStringLiteral("Konfig aus Datei laden"));
    bt_get_KonfigZK3 = button("bt_get_KonfigZK3", QStringLiteral("Konfig von ZK3 anfordern"));
    Button_SP_KONFIG = button("Button_SP_KONFIG", QStringLiteral("Konfig in Datei speichern"));
    bt_vergleich = button("bt_vergleich", QStringLiteral("Vergleichen"));
    bt_konfig_senden = button("bt_konfig_senden", QStringLiteral("Konfig an ZK3 übertragen"));
    const QString pruefen = QStringLiteral("Nach dem Senden prüfen");
    CB_Pruefen = check_box(QStringLiteral("CB_Pruefen"), pruefen, this, pruefen);
    // After five buttons column is 5, so column - 1 is 4, the column of the send button. A button
    // added after that one would pull the box along with it.
    buttons->addWidget(CB_Pruefen, 1, column - 1);
    // The history and the way back on the second line, under the loading buttons.
    const auto second_line = [this, buttons](const char* name, const QString& text, int at) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(text);
        buttons->addWidget(b, 1, at);
        return b;
    };
    open_history = second_line("OpenHistory", QStringLiteral("Verlauf…"), 0);
    page_undo = second_line("PageUndo", QStringLiteral("Seite zurück"), 1);
    page_undo->setEnabled(false);
    open_history->setToolTip(QStringLiteral(
        "Jede gesendete und empfangene Konfiguration, mit ihren Unterschieden zur Seite"));
    page_undo->setToolTip(QStringLiteral(
        "Stellt die Seite wieder her, wie sie vor dem letzten Laden, Anfordern oder Laden aus "
        "dem Verlauf war"));
    buttons->setColumnStretch(column, 1);
    outer->addLayout(buttons);
}

// Qt runs slots in the order of their connection. The enabling rules are therefore connected
// before the marks: when a sun box is cleared, its edits are already disabled by the time
// mark_refusals() reads the page.
void KonfigPage::connect_rules() {
    for (int z = 0; z < kKonfigZones; ++z) {
        connect(xx_CB[z], &QCheckBox::toggled, this, [this, z] { xx_CBClick(z); });
        connect(CB_Sonne_xx[z], &QCheckBox::toggled, this, [this, z] { CB_Sonne_xxClick(z); });
        connect(CB_WI_xx[z], &QCheckBox::toggled, this, [this, z] { CB_WI_xxClick(z); });
    }
    connect(xx_CB[kRowRe], &QCheckBox::toggled, this, [this] { RE_CBClick(); });
    connect(CB_Sturm, &QCheckBox::toggled, this, [this] { CB_SturmClick(); });

    // The marks follow typing, and every change that the checks look at.
    for (const WatchedEdit& w : watched_edits()) {
        // Even the value false matters here: it makes the property exist, which is how point_at()
        // tells a watched edit from other controls.
        w.edit->setProperty(kTyped, false);
        // textEdited comes only from user input, not from setText(), so loading or restoring a
        // page does not set the flag.
        connect(w.edit, &QLineEdit::textEdited, this, [this, edit = w.edit] {
            edit->setProperty(kTyped, true);
            mark_refusals();
        });
        // Covers texts set from code as well. All edits are checked again each time, since the
        // refusal of one may depend on the value of another.
        connect(w.edit, &QLineEdit::textChanged, this, [this] { mark_refusals(); });
    }
    // Finds every check box on the page, CB_Pruefen included; for that one the extra run changes
    // nothing, as values() does not read it.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, [this] { mark_refusals(); });

    // edited() hangs on signals that only the user's actions raise: textEdited, activated and
    // clicked. setText(), setCurrentIndex() and setChecked() do not raise them, so load_fields(),
    // restore() and tick_start_boxes() leave it silent.
    for (const WatchedEdit& w : watched_edits())
        connect(w.edit, &QLineEdit::textEdited, this, &KonfigPage::edited);
    for (const auto& row : xx_A)
        for (QComboBox* combo : row) {
            connect(combo, &QComboBox::activated, this, &KonfigPage::edited);
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, &KonfigPage::edited);
        }
    // Uses the list of configuration boxes and not findChildren, because CB_Pruefen is no part of
    // the configuration and ticking it is no edit of the page.
    for (QCheckBox* box : boxes_in_start_order())
        connect(box, &QCheckBox::clicked, this, &KonfigPage::edited);
}

// Tooltips for the coded and short captions; the captions stay as they are.
void KonfigPage::explain_controls() {
    const QString codes = QStringLiteral(
        "„+“ = Code 3, „0“ = Code 2, „-“ = Code 0, „u“ = Code 1 (im X-Code: +, o, -, u)");
    for (int r = 0; r < kKonfigRows; ++r) {
        const QString row = row_caption(r);
        for (int i = 0; i < kKonfigOutputs; ++i)
            xx_A[r][i]->setToolTip(
                QStringLiteral("Ausgang A%1 der Zeile %2: ").arg(i + 1).arg(row) + codes);
        xx_CB[r]->setToolTip(
            QStringLiteral("Zeile %1 aktiv; ausgeschaltet sind ihre Felder gesperrt").arg(row));
        if (r == kRowRe) continue;
        CB_Sonne_xx[r]->setToolTip(
            QStringLiteral("Sonnensensor der Zeile %1 aktiv: SW [klx], VZ OUT und VZ IN gelten")
                .arg(row));
        CB_WI_xx[r]->setToolTip(
            QStringLiteral("Windsensor der Zeile %1 aktiv: SW [km/h] gilt").arg(row));
    }
    // build_layout() keeps no pointers to its labels, so they are recognised by their text. A
    // caption changed there has to be changed here too, or its tooltip is lost without any error.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text == QStringLiteral("A7-9 werden automatisch eingefügt!"))
            label->setToolTip(QStringLiteral(
                "A7, A8 und A9 haben kein Feld: das Programm setzt sie immer auf „u“, „0“, „0“"));
        else if (text.size() == 2 && text.startsWith(u'A'))
            label->setToolTip(QStringLiteral("Ausgang %1: ").arg(text) + codes);
        else if (text == QStringLiteral("aktiv"))
            label->setToolTip(
                QStringLiteral("Angehakt: die Werte daneben gelten und werden "
                               "gesendet"));
        else if (text == QStringLiteral("1-60s"))
            label->setToolTip(konfig_edit_range_text(KonfigEdit::VZ_Wind));
    }
    CB_Sturm->setToolTip(QStringLiteral(
        "Sturm aktiv: SW Sturm gilt für alle Fassaden und darf keinen SW [km/h] unterschreiten"));
    CB_ETNET->setToolTip(QStringLiteral("Ethernet-Flagge der ZK3"));
    Button_LADE_KONFIG->setToolTip(QStringLiteral("Lädt eine Konfigurationsdatei auf die Seite"));
    bt_get_KonfigZK3->setToolTip(QStringLiteral("Liest die Konfiguration der ZK3 auf die Seite"));
    Button_SP_KONFIG->setToolTip(QStringLiteral("Prüft die Seite und speichert sie in eine Datei"));
    bt_vergleich->setToolTip(
        QStringLiteral("Prüft die Seite und vergleicht sie mit der Konfiguration der ZK3"));
    bt_konfig_senden->setToolTip(QStringLiteral("Prüft die Seite und sendet sie an die ZK3"));
    CB_Pruefen->setToolTip(QStringLiteral(
        "Nach erfolgreichem Senden die Konfiguration zurücklesen und mit dem Gesendeten "
        "vergleichen"));
    // Gives the edits their first tooltips: nothing is typed yet, so each one gets just its range
    // text.
    mark_refusals();
}

// Row by row from left to right, the single controls, the buttons from left
// to right.
std::vector<QWidget*> KonfigPage::reading_order() const {
    std::vector<QWidget*> order;
    for (int r = 0; r < kKonfigRows; ++r) {
        for (QComboBox* combo : xx_A[r]) order.push_back(combo);
        order.push_back(xx_CB[r]);
        if (r == kRowRe) continue;
        for (QWidget* w : std::initializer_list<QWidget*>{SW_xx[r], CB_Sonne_xx[r], VZ_OUT_xx[r],
                                                          VZ_IN_xx[r], SW_WI_xx[r], CB_WI_xx[r]})
            order.push_back(w);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             SW_Sturm, CB_Sturm, VZ_Wind, CB_ETNET, Button_LADE_KONFIG, bt_get_KonfigZK3,
             Button_SP_KONFIG, bt_vergleich, bt_konfig_senden, CB_Pruefen, open_history, page_undo})
        order.push_back(w);
    return order;
}

// Pairs each of the 50 edits (12 zones with 4 each, and 2 single ones) with the kind and index
// that konfig_edit_refusal expects. The order differs from value_edits(), so the positions of the
// two lists must not be mixed.
std::vector<KonfigPage::WatchedEdit> KonfigPage::watched_edits() const {
    std::vector<WatchedEdit> edits;
    for (int z = 0; z < kKonfigZones; ++z) {
        edits.push_back({SW_xx[z], KonfigEdit::SW, z});
        edits.push_back({VZ_OUT_xx[z], KonfigEdit::VZ_OUT, z});
        edits.push_back({VZ_IN_xx[z], KonfigEdit::VZ_IN, z});
        edits.push_back({SW_WI_xx[z], KonfigEdit::SW_WI, z});
    }
    edits.push_back({SW_Sturm, KonfigEdit::SW_Sturm, 0});
    edits.push_back({VZ_Wind, KonfigEdit::VZ_Wind, 0});
    return edits;
}

bool KonfigPage::marked(const QLineEdit* edit) {
    return edit->property(kRefused).toBool();
}

void KonfigPage::mark_refusals() {
    // Read once for all edits, so every refusal is judged against the same state of the page.
    const KonfigPageValues page = values();
    for (const WatchedEdit& w : watched_edits()) {
        // Only what the user typed: a page fresh from a file or the
        // controller, or the start values, are not flagged.
        const std::optional<QString> refusal = w.edit->property(kTyped).toBool()
                                                   ? konfig_edit_refusal(page, w.kind, w.index)
                                                   : std::nullopt;
        const QString range = konfig_edit_range_text(w.kind);
        const QString tip = refusal ? *refusal + u'\n' + range : range;
        // Compares the tooltip too, because an edit can stay refused for a different reason.
        // Skipping the unchanged ones avoids setting a style sheet on 50 edits at each keystroke.
        if (marked(w.edit) == refusal.has_value() && w.edit->toolTip() == tip) continue;
        w.edit->setProperty(kRefused, refusal.has_value());
        w.edit->setStyleSheet(refusal ? QStringLiteral("QLineEdit { border: 2px solid red; }")
                                      : QString());
        w.edit->setToolTip(tip);
    }
}

// Finds the control by its object name and does nothing if there is none of that name.
void KonfigPage::point_at(const QString& control_name) {
    auto* control = findChild<QWidget*>(control_name);
    if (!control) return;
    // Only watched edits carry this property. Setting it to true lets a value that came from a
    // file or the controller be marked as well, although the user never typed it.
    if (control->property(kTyped).isValid()) {
        control->setProperty(kTyped, true);
        mark_refusals();
    }
    grid_scroll->ensureWidgetVisible(control);
    control->setFocus(Qt::OtherFocusReason);
}

// Switching a row off disables everything in it but leaves the ticks and texts alone, so switching
// it on again brings back the same choice.
void KonfigPage::xx_CBClick(int zone) {
    if (!xx_CB[zone]->isChecked()) {
        for (QComboBox* combo : xx_A[zone]) combo->setEnabled(false);
        SW_xx[zone]->setEnabled(false);
        CB_Sonne_xx[zone]->setEnabled(false);
        VZ_OUT_xx[zone]->setEnabled(false);
        VZ_IN_xx[zone]->setEnabled(false);
        SW_WI_xx[zone]->setEnabled(false);
        CB_WI_xx[zone]->setEnabled(false);
        return;
    }
    for (QComboBox* combo : xx_A[zone]) combo->setEnabled(true);
    CB_Sonne_xx[zone]->setEnabled(true);
    CB_WI_xx[zone]->setEnabled(true);
    // This branch only enables. With the sun box cleared, SW, VZ OUT and VZ IN stay as they are,
    // which after a switch-off means disabled.
    if (CB_Sonne_xx[zone]->isChecked()) {
        SW_xx[zone]->setEnabled(true);
        VZ_OUT_xx[zone]->setEnabled(true);
        VZ_IN_xx[zone]->setEnabled(true);
    }
    if (CB_WI_xx[zone]->isChecked()) SW_WI_xx[zone]->setEnabled(true);
}

void KonfigPage::RE_CBClick() {
    const bool on = xx_CB[kRowRe]->isChecked();
    for (QComboBox* combo : xx_A[kRowRe]) combo->setEnabled(on);
}

// Sets the three edits from this box alone; the row switch is combined with the sensor boxes only
// in xx_CBClick().
void KonfigPage::CB_Sonne_xxClick(int zone) {
    const bool on = CB_Sonne_xx[zone]->isChecked();
    SW_xx[zone]->setEnabled(on);
    VZ_OUT_xx[zone]->setEnabled(on);
    VZ_IN_xx[zone]->setEnabled(on);
}

void KonfigPage::CB_WI_xxClick(int zone) {
    SW_WI_xx[zone]->setEnabled(CB_WI_xx[zone]->isChecked());
}

// VZ_Wind has no such rule and does not depend on the storm box.
void KonfigPage::CB_SturmClick() {
    SW_Sturm->setEnabled(CB_Sturm->isChecked());
}

// The row switches go first: xx_CBClick() then still finds the sun and wind boxes clear, and their
// own ticks afterwards enable the edits. A box that is already ticked runs no rule.
void KonfigPage::tick_start_boxes() {
    for (QCheckBox* box : xx_CB) bit_to_checkbox(box, 1);
    for (QCheckBox* box : CB_Sonne_xx) bit_to_checkbox(box, 1);
    for (QCheckBox* box : CB_WI_xx) bit_to_checkbox(box, 1);
    bit_to_checkbox(CB_Sturm, 1);
    bit_to_checkbox(CB_ETNET, 1);
}

KonfigPageValues KonfigPage::values() const {
    const auto edit_value = [this](const QLineEdit* edit) {
        // isEnabledTo(this) ignores the state of the page itself, so a page disabled as a whole
        // still reports which edits its rules have left enabled.
        return KonfigEditValue{edit->text(), edit->isEnabledTo(this)};
    };
    KonfigPageValues v;
    for (int r = 0; r < kKonfigRows; ++r) {
        // This is the item index, not the output code, and it is -1 for a typed text that matches
        // no item.
        for (int i = 0; i < kKonfigOutputs; ++i) v.outputs[r][i] = xx_A[r][i]->currentIndex();
        v.row_active[r] = xx_CB[r]->isChecked();
    }
    for (int z = 0; z < kKonfigZones; ++z) {
        auto& zone = v.zones[z];
        zone.SW = edit_value(SW_xx[z]);
        zone.CB_Sonne = CB_Sonne_xx[z]->isChecked();
        zone.VZ_OUT = edit_value(VZ_OUT_xx[z]);
        zone.VZ_IN = edit_value(VZ_IN_xx[z]);
        zone.SW_WI = edit_value(SW_WI_xx[z]);
        zone.CB_WI = CB_WI_xx[z]->isChecked();
    }
    v.SW_Sturm = edit_value(SW_Sturm);
    v.CB_Sturm = CB_Sturm->isChecked();
    // Only the text is taken, since no enabling rule switches this edit off.
    v.VZ_Wind = VZ_Wind->text();
    v.CB_ETNET = CB_ETNET->isChecked();
    return v;
}

void KonfigPage::load_fields(const std::array<QString, 96>& fields) {
    KonfigPageSink sink(*this);
    spread_konfig_fields(fields, sink);
    // Must follow the spread and be followed by mark_refusals(): changing the property raises no
    // signal, so marks set during the spread on edits typed into earlier would otherwise stay.
    for (const WatchedEdit& w : watched_edits()) w.edit->setProperty(kTyped, false);
    mark_refusals();
}

void KonfigPageSink::set_output(int row, int output, int code) {
    code_to_combo(page_.xx_A[row][output], code);
}

// index is used for the row, sun and wind boxes; the two single boxes ignore it. If the bit
// changes a box, its enabling rule runs at once, before the next field is written.
void KonfigPageSink::set_box(KonfigBox box, int index, int bit) {
    switch (box) {
        case KonfigBox::Row:
            bit_to_checkbox(page_.xx_CB[index], bit);
            return;
        case KonfigBox::Sonne:
            bit_to_checkbox(page_.CB_Sonne_xx[index], bit);
            return;
        case KonfigBox::Wind:
            bit_to_checkbox(page_.CB_WI_xx[index], bit);
            return;
        case KonfigBox::Sturm:
            bit_to_checkbox(page_.CB_Sturm, bit);
            return;
        case KonfigBox::Etnet:
            bit_to_checkbox(page_.CB_ETNET, bit);
            return;
    }
}

// The text goes in as it comes, even if the validator would refuse it as typing, and index counts
// only for the kinds that exist per zone.
void KonfigPageSink::set_edit(KonfigEdit edit, int index, const QString& text) {
    switch (edit) {
        case KonfigEdit::SW:
            page_.SW_xx[index]->setText(text);
            return;
        case KonfigEdit::SW_WI:
            page_.SW_WI_xx[index]->setText(text);
            return;
        case KonfigEdit::SW_Sturm:
            page_.SW_Sturm->setText(text);
            return;
        case KonfigEdit::VZ_OUT:
            page_.VZ_OUT_xx[index]->setText(text);
            return;
        case KonfigEdit::VZ_IN:
            page_.VZ_IN_xx[index]->setText(text);
            return;
        case KonfigEdit::VZ_Wind:
            page_.VZ_Wind->setText(text);
            return;
    }
}

// snapshot(), restore() and changes() match boxes by their position here: 0 to 12 the rows, 13 to
// 24 sun, 25 to 36 wind, 37 storm and 38 Ethernet. A change of order would make existing snapshots
// fit the wrong boxes.
std::vector<QCheckBox*> KonfigPage::boxes_in_start_order() const {
    std::vector<QCheckBox*> out(xx_CB.begin(), xx_CB.end());
    out.insert(out.end(), CB_Sonne_xx.begin(), CB_Sonne_xx.end());
    out.insert(out.end(), CB_WI_xx.begin(), CB_WI_xx.end());
    out.push_back(CB_Sturm);
    out.push_back(CB_ETNET);
    return out;
}

// Also a positional key for snapshots: four blocks of 12, then SW_Sturm at 48 and VZ_Wind at 49.
// VZ OUT of zone 3, for example, is entry 12 + 3 = 15.
std::vector<QLineEdit*> KonfigPage::value_edits() const {
    std::vector<QLineEdit*> out;
    for (const auto* edits : {&SW_xx, &VZ_OUT_xx, &VZ_IN_xx, &SW_WI_xx})
        out.insert(out.end(), edits->begin(), edits->end());
    out.push_back(SW_Sturm);
    out.push_back(VZ_Wind);
    return out;
}

KonfigPage::Snapshot KonfigPage::snapshot() const {
    Snapshot s;
    for (const auto& row : xx_A)
        for (const QComboBox* combo : row) {
            // The text is kept beside the index because index -1 alone would lose what the user
            // typed. With 6 outputs per row, row r and output i land at r * 6 + i.
            s.combos.emplace_back(combo->currentIndex(), combo->currentText());
            s.combos_enabled.push_back(combo->isEnabledTo(this));
        }
    for (const QCheckBox* box : boxes_in_start_order()) s.boxes.push_back(box->isChecked());
    for (const QLineEdit* e : value_edits()) {
        s.edits.push_back(e->text());
        s.edits_enabled.push_back(e->isEnabledTo(this));
        s.edits_typed.push_back(e->property(kTyped).toBool());
    }
    return s;
}

// Expects a snapshot with the sizes that snapshot() produces; the entries are taken by position
// without a check of the length.
void KonfigPage::restore(const Snapshot& s) {
    std::size_t i = 0;
    for (const auto& row : xx_A)
        for (QComboBox* combo : row) {
            const auto& [index, text] = s.combos[i];
            combo->setCurrentIndex(index);
            // Selecting index -1 empties the edit, so the unmatched text is put back afterwards.
            // follow_edit_text then finds no item, sees the index already at -1 and leaves it
            // alone.
            if (index < 0) combo->setEditText(text);
            ++i;
        }
    const std::vector<QCheckBox*> boxes = boxes_in_start_order();
    for (std::size_t b = 0; b < boxes.size(); ++b) boxes[b]->setChecked(s.boxes[b]);
    // The enabled states come after the boxes because the rules just run have changed them. Boxes
    // have no saved enabled state of their own; theirs follows from the row rule.
    i = 0;
    for (const auto& row : xx_A)
        for (QComboBox* combo : row) combo->setEnabled(s.combos_enabled[i++]);
    const std::vector<QLineEdit*> edits = value_edits();
    for (std::size_t e = 0; e < edits.size(); ++e) {
        edits[e]->setText(s.edits[e]);
        edits[e]->setEnabled(s.edits_enabled[e]);
        // The flag is written after the text, whose change has already run the marks with the old
        // flag; the final mark_refusals() settles them.
        edits[e]->setProperty(kTyped, s.edits_typed[e]);
    }
    mark_refusals();
}

// The page supplies only the names and the order; both values come from the snapshots. Enabled
// states and typed flags are not compared.
QStringList KonfigPage::changes(const Snapshot& before, const Snapshot& after) const {
    QStringList out;
    const auto arrow = [](const QString& name, const QString& a, const QString& b) {
        // The form of arg() with three texts fills all places in one pass, so a "%2" typed into a
        // combo is shown as it is and not replaced.
        return QStringLiteral("%1: %2 → %3").arg(name, a, b);
    };
    std::size_t i = 0;
    for (const auto& row : xx_A)
        for (const QComboBox* combo : row) {
            // Compares texts and not indexes, so two different unmatched texts, both at index -1,
            // still count as a change.
            if (before.combos[i].second != after.combos[i].second)
                out << arrow(combo->objectName(), before.combos[i].second, after.combos[i].second);
            ++i;
        }
    const std::vector<QCheckBox*> boxes = boxes_in_start_order();
    const auto tick = [](bool on) { return on ? QStringLiteral("an") : QStringLiteral("aus"); };
    for (std::size_t b = 0; b < boxes.size(); ++b)
        if (before.boxes[b] != after.boxes[b])
            out << arrow(boxes[b]->objectName(), tick(before.boxes[b]), tick(after.boxes[b]));
    const std::vector<QLineEdit*> edits = value_edits();
    for (std::size_t e = 0; e < edits.size(); ++e)
        if (before.edits[e] != after.edits[e])
            out << arrow(edits[e]->objectName(), before.edits[e], after.edits[e]);
    return out;
}
