/*
 * Lays out the configuration editor as a grid of combos, check boxes and number fields and keeps
 * it in step with a model. A change in a widget goes to the model; the model's changed signal
 * comes back with control ids, and those widgets are refreshed from it. The flag showing_ cuts
 * this loop while the page writes to its own widgets. Ids count outputs first, then boxes, then
 * edits, so the flat lists filled in the constructor must keep the model's order. The buttons
 * below the grid are rearranged when the page's width changes.
 */
#include "config/ui/konfig_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// Hands on the combo's index, which is -1 while the typed text matches no item.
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
    // Exactly 1 ticks the box; any other value clears it.
    box->setChecked(bit == 1);
}

namespace {

// Dynamic property of the threshold and delay edits.
constexpr const char* kRefused = "zk3_refused";  // marked as refused

// Grid columns.
constexpr int kColA1 = 0;
// The outputs lie in the columns before this one, starting at kColA1. There is room for six, so a
// seventh would share this column with the row captions.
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
// Follows from the number of rows, so the single controls move down when rows are added: 13 rows
// fill grid rows 2 to 14 and this one is 15.
constexpr int kRowSturm = kRowFirst + kKonfigRows;
constexpr int kRowVzWind = kRowSturm + 1;
constexpr int kRowFurther = kRowVzWind + 1;
constexpr int kRowEtnet = kRowFurther + 1;

QLabel* header(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // On two lines where the page is narrow, so that it need not scroll sideways.
    label->setWordWrap(text.contains(u' '));
    return label;
}

// Qt keeps the old index while a typed text matches no item; the index must
// follow the text so that such a text counts as "no item selected".
void follow_edit_text(QComboBox* combo) {
    // The combo is also the context object, so the connection ends with it.
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString& text) {
        const int found = combo->findText(text);
        // Ends the recursion: selecting an item below changes the text, which brings this slot
        // back with the index already right. It also covers further typing while no item matches,
        // where both are -1.
        if (found == combo->currentIndex()) return;
        if (found >= 0) {
            combo->setCurrentIndex(found);
            return;
        }
        QLineEdit* edit = combo->lineEdit();
        // Setting the text moves the cursor to its end, which would disturb typing in the middle,
        // so the position is kept and put back.
        const int cursor = edit->cursorPosition();
        // Hides the detour through an empty edit from the listeners, this slot included. The model
        // is therefore not told of index -1; it learns of the unmatched text from the
        // editTextChanged connection made in forward_to_model.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);  // also empties the edit
        edit->setText(text);
        edit->setCursorPosition(cursor);
    });
}

QComboBox* output_combo(const QString& name, const QString& accessible, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(accessible);
    // Creates the line edit; follow_edit_text and forward_to_model rely on lineEdit() being there.
    combo->setEditable(true);
    // With the default policy, Return would append the typed text as a new item, and the items
    // must stay those of output_item_text because their indexes stand for codes.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < kOutputItemCount; ++i) combo->addItem(output_item_text(i));
    combo->setCurrentIndex(kOutputStartItem);
    follow_edit_text(combo);
    // One character is all an output shows.
    combo->setMaximumWidth(combo->minimumSizeHint().width() +
                           combo->fontMetrics().averageCharWidth());
    return combo;
}

QLineEdit* digit_edit(const QString& name, const QString& accessible, const QString& text,
                      QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    // Limits typing to digits but accepts an empty field and a number of any length, and setText
    // passes it by. Whether a value is acceptable is asked of the model in show_edit.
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

KonfigPage::KonfigPage(KonfigModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("KonfigPage"));
    build_layout();
    // Row after row, so that id / kKonfigOutputs is the row and id % kKonfigOutputs the output:
    // with six outputs, id 14 is row 2, output 2.
    for (const auto& row : xx_A) outputs_.insert(outputs_.end(), row.begin(), row.end());
    // Row, sun and wind boxes, then storm and Ethernet. A box's place here plus kFirstBox is the
    // id given to box_of, so the order must match the model's.
    boxes_.assign(xx_CB.begin(), xx_CB.end());
    boxes_.insert(boxes_.end(), CB_Sonne_xx.begin(), CB_Sonne_xx.end());
    boxes_.insert(boxes_.end(), CB_WI_xx.begin(), CB_WI_xx.end());
    boxes_.push_back(CB_Sturm);
    boxes_.push_back(CB_ETNET);
    // The wind thresholds come after the delays here, unlike in the walk over a block's fields.
    // What counts is the order behind edit_of, because place plus kFirstEdit is the id.
    for (const auto* edits : {&SW_xx, &VZ_OUT_xx, &VZ_IN_xx, &SW_WI_xx})
        edits_.insert(edits_.end(), edits->begin(), edits->end());
    edits_.push_back(SW_Sturm);
    edits_.push_back(VZ_Wind);
    // The widgets are connected here and not earlier, so the start values from build_layout do not
    // reach the model. The call after it ends by showing the model's values in their place.
    forward_to_model();
    explain_controls();
    const std::vector<QWidget*> order = reading_order();
    // Links neighbours from first to last. Qt needs the pairs in this sequence, since each call
    // places the second widget right after the first.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// The controls may still emit while they go; the model may be gone by then.
KonfigPage::~KonfigPage() {
    // The slots that write to the model test this flag first, so raising it for good cuts the
    // model off.
    showing_ = true;
}

void KonfigPage::build_layout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    // Has no parent yet; the scroll area takes it over in setWidget, at the end of the grid.
    auto* rows_holder = new QWidget;
    rows_holder->setObjectName(QStringLiteral("KonfigGrid"));
    auto* grid = new QGridLayout(rows_holder);
    rows_ = grid;
    // Close rows and columns: all 13 rows in sight on a laptop at 125 %.
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    grid_scroll = new QScrollArea(this);
    grid_scroll->setObjectName(QStringLiteral("KonfigScroll"));
    // Lets the grid grow with the visible area; scroll bars appear when the area falls below the
    // grid's minimum size.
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
        // This row has outputs and a row box but no sensor fields. Loops over the rows that use
        // those fields must skip it too, as explain_controls and reading_order do.
        if (r == kRowRe) continue;

        SW_xx[r] = digit_edit(konfig_edit_name(KonfigEdit::SW, r), prefix + sw_klx, zero, this);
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
    // Spans columns 8 to 11, so that the right-aligned text ends beside its field in the wind
    // column.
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
    // The empty row below the last control takes the spare height; otherwise it would be spread
    // between the rows.
    grid->setRowStretch(kRowEtnet + 1, 1);
    grid_scroll->setWidget(rows_holder);

    // The buttons under the grid, placed by place_buttons.
    buttons_ = new QGridLayout;
    buttons_->setVerticalSpacing(2);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(text);
        return b;
    };
    Button_LADE_KONFIG = button("Button_LADE_KONFIG", QStringLiteral("Konfig aus Datei laden"));
    bt_get_KonfigZK3 = button("bt_get_KonfigZK3", QStringLiteral("Konfig von ZK3 anfordern"));
    Button_SP_KONFIG = button("Button_SP_KONFIG", QStringLiteral("Konfig in Datei speichern"));
    bt_vergleich = button("bt_vergleich", QStringLiteral("Vergleichen"));
    bt_konfig_senden = button("bt_konfig_senden", QStringLiteral("Konfig an ZK3 übertragen"));
    const QString pruefen = QStringLiteral("Nach dem Senden prüfen");
    CB_Pruefen = check_box(QStringLiteral("CB_Pruefen"), pruefen, this, pruefen);
    open_history = button("OpenHistory", QStringLiteral("Verlauf…"));
    page_undo = button("PageUndo", QStringLiteral("Seite zurück"));
    page_undo->setEnabled(false);
    open_history->setToolTip(QStringLiteral(
        "Jede gesendete und empfangene Konfiguration, mit ihren Unterschieden zur Seite"));
    page_undo->setToolTip(QStringLiteral(
        "Stellt die Seite wieder her, wie sie vor dem letzten Laden, Anfordern oder Laden aus "
        "dem Verlauf war"));
    // The eight widgets must exist by now. The final width is not known yet, so the wide form is
    // set first and resizeEvent decides again.
    place_buttons(false);
    outer->addLayout(buttons_);
}

// Wide: the five buttons on one line, the history and the way back under the
// loading buttons, the check box under the send button. Narrow: three lines.
void KonfigPage::place_buttons(bool narrow) {
    // A resize by dragging sends many events; the layout is rebuilt just when the arrangement
    // changes.
    if (narrow_ == narrow) return;
    narrow_ = narrow;
    // Takes the widgets out of the layout without deleting them. They stay children of the page
    // and keep their state and connections.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Button_LADE_KONFIG, bt_get_KonfigZK3, Button_SP_KONFIG, bt_vergleich, bt_konfig_senden,
             CB_Pruefen, open_history, page_undo})
        buttons_->removeWidget(w);
    // Stretches belong to the columns, not to the widgets: after a change from wide to narrow,
    // column 5 would otherwise keep its share.
    for (int c = 0; c < buttons_->columnCount(); ++c) buttons_->setColumnStretch(c, 0);
    struct Place {
        QWidget* w;
        int row;
        int column;
    };
    const std::initializer_list<Place> wide = {{Button_LADE_KONFIG, 0, 0}, {bt_get_KonfigZK3, 0, 1},
                                               {Button_SP_KONFIG, 0, 2},   {bt_vergleich, 0, 3},
                                               {bt_konfig_senden, 0, 4},   {CB_Pruefen, 1, 4},
                                               {open_history, 1, 0},       {page_undo, 1, 1}};
    const std::initializer_list<Place> three_lines = {
        {Button_LADE_KONFIG, 0, 0}, {bt_get_KonfigZK3, 0, 1}, {Button_SP_KONFIG, 0, 2},
        {bt_vergleich, 1, 0},       {bt_konfig_senden, 1, 1}, {CB_Pruefen, 1, 2},
        {open_history, 2, 0},       {page_undo, 2, 1}};
    for (const Place& p : narrow ? three_lines : wide) buttons_->addWidget(p.w, p.row, p.column);
    // The first column behind the widgets takes the spare width, so they stay together on the
    // left: columns 0 to 2 are used when narrow, 0 to 4 when wide.
    buttons_->setColumnStretch(narrow ? 3 : 5, 1);
}

// A scroll area limits its own size hint, so the height is added up here from the grid: both
// header rows and the rows of the table, up to but not including the storm row. The single
// controls below may need scrolling at this size. The width is taken from the base class.
QSize KonfigPage::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    if (!rows_) return hint;
    const QMargins m = rows_->contentsMargins();
    int rows = m.top() + m.bottom();
    for (int r = 0; r < kRowSturm; ++r) {
        int height = 0;
        // Cells without a widget give a null item and count as height 0; the tallest item sets the
        // height of the row.
        for (int c = 0; c < rows_->columnCount(); ++c)
            if (QLayoutItem* item = rows_->itemAtPosition(r, c))
                height = std::max(height, item->sizeHint().height());
        rows += height + rows_->verticalSpacing();
    }
    const QMargins outer = layout()->contentsMargins();
    const int frame = 2 * grid_scroll->frameWidth();
    return {hint.width(), outer.top() + rows + frame + layout()->spacing() +
                              buttons_->sizeHint().height() + outer.bottom()};
}

// The smallest width at which nothing is cut off sideways: the widest of the three button lines or
// the grid, whichever is larger. The lines must be grouped as in three_lines of place_buttons.
QSize KonfigPage::minimumSizeHint() const {
    const auto line = [this](std::initializer_list<QWidget*> widgets) {
        int width = 0;
        // Adds one spacing per widget, one more than there are gaps: three widgets of 100 with a
        // spacing of 6 give 318, not 312.
        for (QWidget* w : widgets) width += w->sizeHint().width() + buttons_->horizontalSpacing();
        return width;
    };
    const int narrow = std::max({line({Button_LADE_KONFIG, bt_get_KonfigZK3, Button_SP_KONFIG}),
                                 line({bt_vergleich, bt_konfig_senden, CB_Pruefen}),
                                 line({open_history, page_undo})});
    const QMargins outer = layout()->contentsMargins();
    // The vertical scroll bar is included even while it is hidden, so that the grid still fits
    // when it appears.
    const int grid = rows_->parentWidget()->minimumSizeHint().width() +
                     2 * grid_scroll->frameWidth() +
                     grid_scroll->verticalScrollBar()->sizeHint().width();
    return {std::max(narrow, grid) + outer.left() + outer.right(),
            QWidget::minimumSizeHint().height()};
}

void KonfigPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width the two-line arrangement needs, measured as it would stand.
    int wide = 0;
    // Uses size hints and not the present geometry, so the result does not depend on the
    // arrangement in force and the page does not flip between the two at one width.
    for (QWidget* w : std::initializer_list<QWidget*>{Button_LADE_KONFIG, bt_get_KonfigZK3,
                                                      Button_SP_KONFIG, bt_vergleich})
        wide += w->sizeHint().width() + buttons_->horizontalSpacing();
    // The fifth column holds the send button above the check box, so the wider one decides.
    wide += std::max(bt_konfig_senden->sizeHint().width(), CB_Pruefen->sizeHint().width());
    const QMargins outer = layout()->contentsMargins();
    // With 900 for the buttons and margins of 4 on each side, the page is narrow up to 907 and
    // wide from 908.
    place_buttons(width() < wide + outer.left() + outer.right());
}

void KonfigPage::forward_to_model() {
    for (int c = 0; c < KonfigModel::kOutputControls; ++c) {
        QComboBox* combo = outputs_[static_cast<std::size_t>(c)];
        const int row = c / kKonfigOutputs;
        const int out = c % kKonfigOutputs;
        // Hears items being selected. A typed text that matches no item does not come this way,
        // because follow_edit_text blocks the signal; it comes through the next connection.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, row, out](int item) {
            if (!showing_) model_.choose_output(row, out, item);
        });
        // Qt calls slots in the order of connection, and follow_edit_text connected first, so the
        // combo's index already fits the text when the model hears of it.
        connect(combo, &QComboBox::editTextChanged, this, [this, row, out](const QString& text) {
            if (!showing_) model_.type_output(row, out, text);
        });
        // activated and the line edit's textEdited come from the user, not from setCurrentIndex or
        // setEditText, so filling the page from the model does not count as an edit.
        connect(combo, &QComboBox::activated, this, &KonfigPage::edited);
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, &KonfigPage::edited);
    }
    for (int b = 0; b < KonfigModel::kBoxControls; ++b) {
        QCheckBox* box = boxes_[static_cast<std::size_t>(b)];
        const int id = KonfigModel::kFirstBox + b;
        // toggled also fires on setChecked, hence the test of showing_; clicked below stands for
        // the user's action.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (showing_) return;
            const KonfigModel::BoxRef ref = KonfigModel::box_of(id);
            model_.set_box(ref.box, ref.index, on);
        });
        connect(box, &QCheckBox::clicked, this, &KonfigPage::edited);
    }
    // textChanged also hears the program's setText; only textEdited is the user's typing.
    for (int c = KonfigModel::kFirstEdit; c < KonfigModel::kControls; ++c) {
        QLineEdit* edit = edits_[static_cast<std::size_t>(c - KonfigModel::kFirstEdit)];
        const KonfigModel::EditRef ref = KonfigModel::edit_of(c);
        connect(edit, &QLineEdit::textEdited, this, [this, ref](const QString& text) {
            if (!showing_) model_.type_edit(ref.edit, ref.index, text);
        });
        // Typing raises both signals, so the model then gets type_edit and set_edit with the same
        // text.
        connect(edit, &QLineEdit::textChanged, this, [this, ref](const QString& text) {
            if (!showing_) model_.set_edit(ref.edit, ref.index, text);
        });
        connect(edit, &QLineEdit::textEdited, this, &KonfigPage::edited);
    }
    // Closes the loop: what the model reports as changed, including controls other than the one
    // just used, is read back into the widgets.
    connect(&model_, &KonfigModel::changed, this, &KonfigPage::show_controls);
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
    // The header labels are kept in no member and are recognised by their text. A caption changed
    // in build_layout must be changed here too, or its tooltip is lost.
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
    // Ids run without gaps from 0 to kControls - 1; showing them all gives the page its first fill
    // from the model.
    std::vector<int> all(KonfigModel::kControls);
    for (int c = 0; c < KonfigModel::kControls; ++c) all[static_cast<std::size_t>(c)] = c;
    show_controls(all);
}

// Row by row from left to right, the single controls, the buttons from left
// to right.
std::vector<QWidget*> KonfigPage::reading_order() const {
    std::vector<QWidget*> order;
    for (int r = 0; r < kKonfigRows; ++r) {
        for (QComboBox* combo : xx_A[r]) order.push_back(combo);
        order.push_back(xx_CB[r]);
        if (r == kRowRe) continue;
        // Follows the grid columns 8 to 13, so that the Tab key moves from left to right.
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

bool KonfigPage::marked(const QLineEdit* edit) {
    // A property that was never set reads as false, so a new edit counts as not marked.
    return edit->property(kRefused).toBool();
}

// Finds the control by the object name given in build_layout; an unknown name does nothing. For a
// threshold or delay the model is told first, then the control gets the focus.
void KonfigPage::point_at(const QString& control_name) {
    auto* control = findChild<QWidget*>(control_name);
    if (!control) return;
    if (const auto edit = KonfigModel::edit_named(control_name))
        model_.mark_typed(edit->edit, edit->index);
    // Works for controls inside the grid; a button below it is not in the scrolled widget and just
    // gets the focus.
    grid_scroll->ensureWidgetVisible(control);
    control->setFocus(Qt::OtherFocusReason);
}

void KonfigPage::show_controls(const std::vector<int>& ids) {
    // Puts back the previous value rather than false, so a nested call leaves the flag raised for
    // the outer one. It is also restored when a lookup with at() throws.
    const QScopedValueRollback showing(showing_, true);
    for (const int id : ids) show_control(id);
}

void KonfigPage::show_control(int id) {
    // The id ranges follow each other: outputs below kFirstBox, boxes below kFirstEdit, edits from
    // there on.
    if (id < KonfigModel::kFirstBox) {
        show_output(id);
    } else if (id < KonfigModel::kFirstEdit) {
        const KonfigModel::BoxRef ref = KonfigModel::box_of(id);
        QCheckBox* box = boxes_.at(static_cast<std::size_t>(id - KonfigModel::kFirstBox));
        if (box->isChecked() != model_.box(ref.box, ref.index))
            box->setChecked(model_.box(ref.box, ref.index));
        box->setEnabled(model_.box_enabled(ref.box, ref.index));
    } else {
        show_edit(id);
    }
}

// An item is selected as it stands; a text of no item stands in the edit.
void KonfigPage::show_output(int id) {
    QComboBox* combo = outputs_.at(static_cast<std::size_t>(id));
    const int row = id / kKonfigOutputs;
    const int out = id % kKonfigOutputs;
    const int item = model_.output_item(row, out);
    const QString text = model_.output_text(row, out);
    // Must come before the text: selecting -1 empties the edit, and the text of no item is then
    // written into it.
    if (combo->currentIndex() != item) combo->setCurrentIndex(item);
    // An equal text is left alone, because writing it again would move the cursor to the end while
    // the user is typing.
    if (item < 0 && combo->currentText() != text) combo->setEditText(text);
    combo->setEnabled(model_.output_enabled(row, out));
}

void KonfigPage::show_edit(int id) {
    QLineEdit* edit = edits_.at(static_cast<std::size_t>(id - KonfigModel::kFirstEdit));
    const KonfigModel::EditRef ref = KonfigModel::edit_of(id);
    const QString text = model_.edit_text(ref.edit, ref.index);
    // The same care for the cursor as in show_output: the model's answer to a keystroke usually
    // holds the text already in the field.
    if (edit->text() != text) edit->setText(text);
    edit->setEnabled(model_.edit_enabled(ref.edit, ref.index));
    const bool refused = model_.edit_refusal(ref.edit, ref.index).has_value();
    const QString tip = model_.edit_tip(ref.edit, ref.index);
    // Setting a style sheet makes Qt style the widget anew, so this is skipped while mark and tip
    // are unchanged.
    if (marked(edit) == refused && edit->toolTip() == tip) return;
    // Goes together with the border below: marked() reads this property, and the test above relies
    // on it to tell what the edit now shows.
    edit->setProperty(kRefused, refused);
    edit->setStyleSheet(refused ? QStringLiteral("QLineEdit { border: 2px solid red; }")
                                : QString());
    edit->setToolTip(tip);
}
