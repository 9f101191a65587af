/*
 * Tests the configuration page as a view of a KonfigModel. Input on a widget goes to the model,
 * the model runs its enabling rules, and its changes come back to each page made for it; so the
 * tests drive one side and read the other. The helpers at the top gather the page's widgets in a
 * fixed order and turn their values and enabled states into text lines that can be compared before
 * and after a step. Later tests build the block for sending from the model's values, load blocks
 * back, and follow the marks on refused input. Most tests first tick all boxes, since a new page
 * has them clear.
 */
#include "config/str_to_int.h"
#include "config/ui/konfig_page.h"
#include "support/qt_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The twelve controls that a row switch enables and disables, in the order of the grid's columns.
// The switch itself is left out, because it stays enabled while its row is off.
std::vector<QWidget*> controls_of_zone(KonfigPage& page, int z) {
    std::vector<QWidget*> out(page.xx_A[z].begin(), page.xx_A[z].end());
    out.insert(out.end(), {page.SW_xx[z], page.CB_Sonne_xx[z], page.VZ_OUT_xx[z], page.VZ_IN_xx[z],
                           page.SW_WI_xx[z], page.CB_WI_xx[z]});
    return out;
}

// Every control that shows a value of the model. The buttons and CB_Pruefen are not among them, as
// they hold no part of the configuration.
std::vector<QWidget*> all_controls(KonfigPage& page) {
    std::vector<QWidget*> out;
    for (int r = 0; r < kKonfigRows; ++r) {
        out.insert(out.end(), page.xx_A[r].begin(), page.xx_A[r].end());
        out.push_back(page.xx_CB[r]);
        // The rain row has outputs and a switch but no thresholds; its index 12 would also run
        // past the arrays that hold one entry for each of the twelve zones.
        if (r == kRowRe) continue;
        out.insert(out.end(), {page.SW_xx[r], page.CB_Sonne_xx[r], page.VZ_OUT_xx[r],
                               page.VZ_IN_xx[r], page.SW_WI_xx[r], page.CB_WI_xx[r]});
    }
    out.insert(out.end(), {page.SW_Sturm, page.CB_Sturm, page.VZ_Wind, page.CB_ETNET});
    return out;
}

// The order is the one in which start-up ticks the boxes: rows, sun, wind, storm, Ethernet. The
// test of that order connects to them through this list. CB_Pruefen is left out.
std::vector<QCheckBox*> all_boxes(KonfigPage& page) {
    std::vector<QCheckBox*> out(page.xx_CB.begin(), page.xx_CB.end());
    out.insert(out.end(), page.CB_Sonne_xx.begin(), page.CB_Sonne_xx.end());
    out.insert(out.end(), page.CB_WI_xx.begin(), page.CB_WI_xx.end());
    out.push_back(page.CB_Sturm);
    out.push_back(page.CB_ETNET);
    return out;
}

// Every value and enabled state of the page, one line per control.
QStringList state(KonfigPage& page) {
    // Combo boxes give item index and text, so a typed "uu" reads "-1/uu" and differs from any
    // real item. The round trip test looks for the "name=" start and the " (disabled)" end of
    // these lines.
    QStringList out;
    for (QWidget* w : all_controls(page)) {
        QString value;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            value = QString::number(combo->currentIndex()) + u'/' + combo->currentText();
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            value = box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            value = edit->text();
        out << w->objectName() + u'=' + value + (w->isEnabled() ? "" : " (disabled)");
    }
    return out;
}

QStringList enabled_states(KonfigPage& page) {
    // One line per control, in the order of all_controls(), so two results can be compared index
    // by index to count what a step has changed.
    QStringList out;
    for (QWidget* w : all_controls(page))
        out << w->objectName() + (w->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
    return out;
}

void expect_enabled(const std::vector<QWidget*>& widgets, bool enabled) {
    // The name in the message tells which widget of the group failed.
    for (QWidget* w : widgets) EXPECT_EQ(w->isEnabled(), enabled) << w->objectName().toStdString();
}

// --- Layout and start state ---

TEST(KonfigPageLayout, EveryControlHasItsNameAndIsFoundByIt) {
    KonfigModel model;
    KonfigPage page(model);
    const char* fixed[] = {"NO_A1",
                           "NO_A6",
                           "NO_CB",
                           "SW_NO",
                           "CB_Sonne_NO",
                           "VZ_OUT_NO",
                           "VZ_IN_NO",
                           "SW_WI_NO",
                           "CB_WI_NO",
                           "SM_A3",
                           "VZ_IN_SU",
                           "CB_WI_WU",
                           "RE_A1",
                           "RE_A6",
                           "RE_CB",
                           "SW_Sturm",
                           "CB_Sturm",
                           "VZ_Wind",
                           "CB_ETNET",
                           "Button_LADE_KONFIG",
                           "bt_get_KonfigZK3",
                           "Button_SP_KONFIG",
                           "bt_konfig_senden"};
    for (const char* name : fixed)
        EXPECT_NE(page.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // Finding each widget by its own name and getting that same widget back also shows that no
    // other child found earlier carries the name.
    for (QWidget* w : all_controls(page))
        EXPECT_EQ(page.findChild<QWidget*>(w->objectName()), w) << w->objectName().toStdString();
    // 13 rows with six outputs and a switch, 12 zones with six sensor controls, and four single
    // ones: 91 + 72 + 4 = 167.
    EXPECT_EQ(all_controls(page).size(), 13u * 7 + 12 * 6 + 4);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("SW_RE")), nullptr);
    EXPECT_EQ(page.xx_CB[kRowRe]->objectName(), QStringLiteral("RE_CB"));
    EXPECT_EQ(page.VZ_OUT_xx[11]->objectName(), QStringLiteral("VZ_OUT_WU"));
}

TEST(KonfigPageLayout, AccessibleNamesAreCaptionAndHeader) {
    KonfigModel model;
    KonfigPage page(model);
    EXPECT_EQ(page.SW_xx[0]->accessibleName(), QStringLiteral("Nord Oben SW [klx]"));
    EXPECT_EQ(page.xx_A[6][2]->accessibleName(), QStringLiteral("Süd Oben A3"));
    EXPECT_EQ(page.xx_CB[kRowRe]->accessibleName(), QStringLiteral("Regen Extra aktiv"));
    EXPECT_EQ(page.VZ_OUT_xx[3]->accessibleName(), QStringLiteral("Ost Oben VZ OUT[Min]"));
    EXPECT_EQ(page.VZ_IN_xx[3]->accessibleName(), QStringLiteral("Ost Oben VZ IN[Min]"));
    EXPECT_EQ(page.SW_WI_xx[11]->accessibleName(), QStringLiteral("West Unten SW [km/h]"));
    EXPECT_EQ(page.CB_Sonne_xx[1]->accessibleName(),
              QStringLiteral("Nord Mitte Sonnensensor aktiv"));
    EXPECT_EQ(page.CB_WI_xx[1]->accessibleName(), QStringLiteral("Nord Mitte Windsensor aktiv"));
    EXPECT_EQ(page.SW_Sturm->accessibleName(), QStringLiteral("SW Sturm Alle Fassaden"));
    EXPECT_EQ(page.VZ_Wind->accessibleName(), QStringLiteral("VZ Wind [s]"));
    EXPECT_EQ(page.CB_ETNET->text(), QStringLiteral("Ethernet"));
    // Every control has a name that says what it is.
    QStringList names;
    for (QWidget* w : all_controls(page)) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        names << w->accessibleName();
    }
    // The names must differ from one another. The header "aktiv" stands over three columns, so the
    // sensor's name has to be part of the name of its box.
    names.removeDuplicates();
    EXPECT_EQ(static_cast<std::size_t>(names.size()), all_controls(page).size());
}

QGridLayout* grid_of(KonfigPage& page) {
    // The cast gives null if the layout is not a grid, which the caller checks before using it.
    return qobject_cast<QGridLayout*>(
        page.findChild<QWidget*>(QStringLiteral("KonfigGrid"))->layout());
}

// Position and size of a widget in grid cells, as QGridLayout reports them.
struct GridSpot {
    int row, column, row_span, column_span;
};

GridSpot spot(QGridLayout* grid, QWidget* w) {
    // The widget has to lie directly in this grid; indexOf() finds no others.
    GridSpot s{};
    grid->getItemPosition(grid->indexOf(w), &s.row, &s.column, &s.row_span, &s.column_span);
    return s;
}

QLabel* label_at(QGridLayout* grid, int row, int column) {
    // A cell covered by a spanning item gives that item too, which the checks of the group headers
    // rely on. An empty cell, or one without a label, gives null.
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

TEST(KonfigPageLayout, GridHeadersStandAboveTheirColumns) {
    KonfigModel model;
    KonfigPage page(model);
    QGridLayout* grid = grid_of(page);
    ASSERT_NE(grid, nullptr);
    // The header rows are counted back from the first output's row, so the test does not depend on
    // where the grid's rows begin.
    const int header_row = spot(grid, page.xx_A[0][0]).row - 1;
    const int group_row = header_row - 1;
    struct Case {
        QWidget* control;
        const char* header;
    };
    const Case cases[] = {
        {page.xx_A[0][0], "A1"},          {page.xx_A[0][5], "A6"},
        {page.xx_CB[0], "aktiv"},         {page.SW_xx[0], "SW [klx]"},
        {page.CB_Sonne_xx[0], "aktiv"},   {page.VZ_OUT_xx[0], "VZ OUT[Min]"},
        {page.VZ_IN_xx[0], "VZ IN[Min]"}, {page.SW_WI_xx[0], "SW [km/h]"},
        {page.CB_WI_xx[0], "aktiv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        QLabel* label = label_at(grid, header_row, spot(grid, c.control).column);
        ASSERT_NE(label, nullptr) << c.header;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.header));
    }
    // Columns from left to right: A1..A6, caption, aktiv, SW, aktiv, VZ OUT, VZ IN, SW, aktiv.
    std::vector<QWidget*> row = controls_of_zone(page, 0);
    // The six outputs fill places 0 to 5 of the list; the row switch goes in at 6 to make the list
    // follow the columns.
    row.insert(row.begin() + 6, page.xx_CB[0]);
    for (std::size_t i = 1; i < row.size(); ++i)
        EXPECT_LT(spot(grid, row[i - 1]).column, spot(grid, row[i]).column) << i;
    // Two columns further, not one, because the row's caption stands between A6 and the switch.
    EXPECT_EQ(spot(grid, page.xx_CB[0]).column, spot(grid, page.xx_A[0][5]).column + 2);
    QLabel* caption = label_at(grid, spot(grid, page.xx_A[0][0]).row, 6);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Nord Oben"));

    const auto group = [&](int column) { return label_at(grid, group_row, column); };
    QLabel* note = group(spot(grid, page.xx_A[0][0]).column);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("A7-9 werden automatisch eingefügt!"));
    QLabel* sun = group(spot(grid, page.SW_xx[0]).column);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->text(), QStringLiteral("Sonnensensor"));
    // The sun header covers SW, its box, VZ OUT and VZ IN, so asking for the cell above VZ IN must
    // give the same label again.
    EXPECT_EQ(spot(grid, sun).column_span, 4);
    EXPECT_EQ(group(spot(grid, page.VZ_IN_xx[0]).column), sun);
    QLabel* wind = group(spot(grid, page.SW_WI_xx[0]).column);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->text(), QStringLiteral("Windsensor"));
    EXPECT_EQ(spot(grid, wind).column_span, 2);
    EXPECT_EQ(group(spot(grid, page.CB_WI_xx[0]).column), wind);

    // Rows top to bottom, the rain row without thresholds.
    for (int r = 1; r < kKonfigRows; ++r)
        EXPECT_EQ(spot(grid, page.xx_A[r][0]).row, spot(grid, page.xx_A[0][0]).row + r);
    // The rain row has a caption like the others, but the cell under the sun threshold is empty
    // and gives null.
    EXPECT_EQ(label_at(grid, spot(grid, page.xx_A[kRowRe][0]).row, 6)->text(),
              QStringLiteral("Regen Extra"));
    EXPECT_EQ(
        grid->itemAtPosition(spot(grid, page.xx_CB[kRowRe]).row, spot(grid, page.SW_xx[0]).column),
        nullptr);

    // The storm controls stand under the wind columns.
    EXPECT_EQ(spot(grid, page.SW_Sturm).column, spot(grid, page.SW_WI_xx[0]).column);
    EXPECT_EQ(spot(grid, page.CB_Sturm).column, spot(grid, page.CB_WI_xx[0]).column);
    EXPECT_GT(spot(grid, page.SW_Sturm).row, spot(grid, page.xx_CB[kRowRe]).row);
    EXPECT_NE(page.findChild<QLabel*>(QString(), Qt::FindChildrenRecursively), nullptr);
    QStringList label_texts;
    for (QLabel* l : page.findChildren<QLabel*>()) label_texts << l->text();
    for (const char* text :
         {"SW Sturm Alle Fassaden", "VZ Wind [s]", "1-60s", "Weitere aktiv Flaggen"})
        EXPECT_TRUE(label_texts.contains(QString::fromUtf8(text))) << text;
}

TEST(KonfigPageLayout, ButtonsFromLeftToRight) {
    KonfigModel model;
    KonfigPage page(model);
    page.resize(1200, 700);
    // The layout places the buttons when the page is shown; before that their positions would say
    // nothing.
    page.show();
    // Listed in the order expected on screen, so each x has to be greater than the one before it.
    const QPushButton* buttons[] = {page.Button_LADE_KONFIG, page.bt_get_KonfigZK3,
                                    page.Button_SP_KONFIG, page.bt_konfig_senden};
    const char* texts[] = {"Konfig aus Datei laden", "Konfig von ZK3 anfordern",
                           "Konfig in Datei speichern", "Konfig an ZK3 übertragen"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(buttons[i], nullptr);
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(texts[i]));
        if (i > 0) {
            EXPECT_LT(buttons[i - 1]->x(), buttons[i]->x());
        }
    }
}

// Comparing stands just before sending, the check after sending just under it
// (so that the row fits a laptop's width).
TEST(KonfigPageLayout, CompareButtonAndCheckBoxBesideSending) {
    KonfigModel model;
    KonfigPage page(model);
    page.resize(1400, 700);
    page.show();
    ASSERT_EQ(page.findChild<QPushButton*>(QStringLiteral("bt_vergleich")), page.bt_vergleich);
    ASSERT_EQ(page.findChild<QCheckBox*>(QStringLiteral("CB_Pruefen")), page.CB_Pruefen);
    EXPECT_EQ(page.bt_vergleich->text(), QStringLiteral("Vergleichen"));
    EXPECT_EQ(page.CB_Pruefen->text(), QStringLiteral("Nach dem Senden prüfen"));
    EXPECT_EQ(page.CB_Pruefen->accessibleName(), QStringLiteral("Nach dem Senden prüfen"));
    EXPECT_LT(page.Button_SP_KONFIG->x(), page.bt_vergleich->x());
    EXPECT_LT(page.bt_vergleich->x(), page.bt_konfig_senden->x());
    // Same left edge as the send button and a top below its bottom edge: the check box stands
    // under the button, not beside it.
    EXPECT_EQ(page.bt_konfig_senden->x(), page.CB_Pruefen->x());
    EXPECT_GT(page.CB_Pruefen->y(), page.bt_konfig_senden->geometry().bottom());
    for (QPushButton* b : page.findChildren<QPushButton*>())
        EXPECT_EQ(b->accessibleName(), b->text());
}

// The check box is the user's choice alone: start-up and loading leave it off.
TEST(KonfigPageStart, CheckAfterSendingIsOffAndStaysOff) {
    KonfigModel model;
    KonfigPage page(model);
    EXPECT_FALSE(page.CB_Pruefen->isChecked());
    page.model().tick_start_boxes();
    std::array<QString, 96> fields;
    // 255 sets every flag bit in the file. CB_Pruefen must still stay clear, as no field of a
    // configuration belongs to it.
    fields.fill(QStringLiteral("255"));
    page.model().load_fields(fields);
    EXPECT_FALSE(page.CB_Pruefen->isChecked());
}

TEST(KonfigPageStart, ControlsAsCreated) {
    KonfigModel model;
    KonfigPage page(model);
    for (const auto& row : page.xx_A) {
        for (QComboBox* combo : row) {
            EXPECT_TRUE(combo->isEditable());
            EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
            // The number of items is asserted first, since the four texts are then read by index.
            ASSERT_EQ(combo->count(), 4);
            EXPECT_EQ(combo->itemText(0), QStringLiteral("+"));
            EXPECT_EQ(combo->itemText(1), QStringLiteral("0"));
            EXPECT_EQ(combo->itemText(2), QStringLiteral("-"));
            EXPECT_EQ(combo->itemText(3), QStringLiteral("u"));
            // Item 2, "-", is the start item; the model has code 0 for it.
            EXPECT_EQ(combo->currentIndex(), 2);
            EXPECT_EQ(combo->currentText(), QStringLiteral("-"));
        }
    }
    for (QCheckBox* box : all_boxes(page)) EXPECT_FALSE(box->isChecked());
    // A page that has not been started shows clear boxes beside enabled controls, because no box
    // has changed yet and so no rule has run.
    expect_enabled(all_controls(page), true);
    for (int z = 0; z < kKonfigZones; ++z)
        for (QLineEdit* e : {page.SW_xx[z], page.VZ_OUT_xx[z], page.VZ_IN_xx[z], page.SW_WI_xx[z]})
            EXPECT_EQ(e->text(), QStringLiteral("0"));
    EXPECT_EQ(page.SW_Sturm->text(), QStringLiteral("0"));
    EXPECT_EQ(page.VZ_Wind->text(), QStringLiteral("5"));
}

TEST(KonfigPageStart, EditsAcceptDigitsOnlyButMayBeEmpty) {
    KonfigModel model;
    KonfigPage page(model);
    for (QLineEdit* e :
         {page.SW_xx[0], page.VZ_IN_xx[5], page.SW_WI_xx[11], page.SW_Sturm, page.VZ_Wind}) {
        ASSERT_NE(e->validator(), nullptr);
        // validate() takes its text and position by reference and may change them, so each needs a
        // variable.
        int pos = 0;
        QString digits = QStringLiteral("0123");
        QString letters = QStringLiteral("12a");
        QString minus = QStringLiteral("-1");
        QString empty;
        EXPECT_EQ(e->validator()->validate(digits, pos), QValidator::Acceptable);
        EXPECT_EQ(e->validator()->validate(letters, pos), QValidator::Invalid);
        EXPECT_EQ(e->validator()->validate(minus, pos), QValidator::Invalid);
        // Empty must be Acceptable and not Intermediate, so that a user can clear an edit and
        // leave it; the refusal of an empty value comes from the checks.
        EXPECT_EQ(e->validator()->validate(empty, pos), QValidator::Acceptable);
    }
    page.VZ_Wind->clear();
    // The validator refuses the "x" as it is typed, while the digits around it go in.
    QTest::keyClicks(page.VZ_Wind, QStringLiteral("4x2"));
    EXPECT_EQ(page.VZ_Wind->text(), QStringLiteral("42"));
}

TEST(KonfigPageStart, TickingTheStartBoxesTicksAllInOrderAndEnablesAll) {
    KonfigModel model;
    KonfigPage page(model);
    QStringList order;
    // Connected before the ticking, so the first box is recorded too. The signal comes from each
    // widget, which shows that the page writes the boxes in the model's order.
    for (QCheckBox* box : all_boxes(page))
        QObject::connect(box, &QCheckBox::toggled, &page,
                         [&order, box](bool) { order << box->objectName(); });
    page.model().tick_start_boxes();
    QStringList expected;
    for (int r = 0; r < kKonfigRows; ++r) expected << konfig_box_name(KonfigBox::Row, r);
    for (int z = 0; z < kKonfigZones; ++z) expected << konfig_box_name(KonfigBox::Sonne, z);
    for (int z = 0; z < kKonfigZones; ++z) expected << konfig_box_name(KonfigBox::Wind, z);
    expected << QStringLiteral("CB_Sturm") << QStringLiteral("CB_ETNET");
    EXPECT_EQ(order, expected);
    for (QCheckBox* box : all_boxes(page)) EXPECT_TRUE(box->isChecked());
    expect_enabled(all_controls(page), true);
}

// --- Combo boxes ---

TEST(KonfigPageCombo, TypedTextFollowsTheItems) {
    KonfigModel model;
    KonfigPage page(model);
    // One combo box is followed through several states: "q" has no item and gives code 3, an
    // emptied text has none either, "u" finds item 3 with code 1, and "uu" loses it again. The
    // index has to follow each key, not just the end of the input.
    QComboBox* combo = page.xx_A[3][1];
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("q"));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("q"));
    EXPECT_EQ(combo_to_code(combo), 3);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo->currentIndex(), -1);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("u"));
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(combo_to_code(combo), 1);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("u"));  // "uu"
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("uu"));
    // With a usual insert policy Return would add "uu" to the list; the count of four shows that
    // it does not.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentIndex(), -1);

    // A text set by the program takes the same way to an item as a typed one.
    combo->setEditText(QStringLiteral("0"));
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setEditText(QStringLiteral("U"));  // case counts
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("U"));
    // Starts from a text without an item, so both index and text have to be replaced.
    code_to_combo(combo, 0);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("-"));
}

TEST(KonfigPageCombo, CodeToComboAndBack) {
    KonfigModel model;
    KonfigPage page(model);
    QComboBox* combo = page.xx_A[0][0];
    struct Case {
        int code;
        int index;
        int code_back;
    };
    // Each case gives a code, the item it selects and the code read back. The codes 0 to 3 come
    // back as they were; 4 and -1 select item 0, "+", and so come back as 3.
    const Case cases[] = {{0, 2, 0}, {1, 3, 1}, {2, 1, 2}, {3, 0, 3}, {4, 0, 3}, {-1, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        // Puts another item in first, "+" where "-" is expected and "-" otherwise, so the case
        // cannot pass just because the item was there already.
        code_to_combo(combo, 2 == c.index ? 3 : 0);  // start elsewhere
        code_to_combo(combo, c.code);
        EXPECT_EQ(combo->currentIndex(), c.index) << c.code;
        EXPECT_EQ(combo_to_code(combo), c.code_back) << c.code;
    }
    // No selection reads as code 3, the same as "+".
    combo->setCurrentIndex(-1);
    EXPECT_EQ(combo_to_code(combo), 3);
}

TEST(KonfigPageBoxes, BitToCheckboxTicksOnlyForOne) {
    KonfigModel model;
    KonfigPage page(model);
    QCheckBox* box = page.CB_ETNET;
    // The cases share one box. 0, 2 and -1 each follow a 1 and have to take the tick away; 255
    // finds the box clear and must not set it. Only the value 1 ticks.
    const std::pair<int, bool> cases[] = {{1, true}, {0, false},  {1, true},   {2, false},
                                          {1, true}, {-1, false}, {255, false}};
    for (const auto& [bit, ticked] : cases) {
        SCOPED_TRACE(bit);
        bit_to_checkbox(box, bit);
        EXPECT_EQ(box->isChecked(), ticked) << bit;
        EXPECT_EQ(checkbox_to_bit(box), ticked ? 1 : 0);
    }
}

// --- Enabling rules ---

class KonfigPageRules : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the page already follows the model when the
    // boxes are ticked. The model is declared before the page, which refers to it and is destroyed
    // first. Each test gets its own pair.
    KonfigPageRules() { page.model().tick_start_boxes(); }
    KonfigModel model;
    KonfigPage page{model};
};

TEST_F(KonfigPageRules, UntickingSunSwitchDisablesItsThreeEditsOnly) {
    const QStringList before = enabled_states(page);
    bit_to_checkbox(page.CB_Sonne_xx[1], 0);
    expect_enabled({page.SW_xx[1], page.VZ_OUT_xx[1], page.VZ_IN_xx[1]}, false);
    QStringList after = enabled_states(page);
    int changed = 0;
    // Adds one for every line that differs. The sum of 3 shows that the sun box itself and all
    // other rows kept their enabled state.
    for (int i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_EQ(changed, 3);
    bit_to_checkbox(page.CB_Sonne_xx[1], 1);
    EXPECT_EQ(enabled_states(page), before);
}

TEST_F(KonfigPageRules, RowSwitchKeepsMarksAndRestoresWhatTheyAllow) {
    bit_to_checkbox(page.CB_Sonne_xx[1], 0);
    bit_to_checkbox(page.xx_CB[1], 0);
    expect_enabled(controls_of_zone(page, 1), false);
    EXPECT_TRUE(page.xx_CB[1]->isEnabled());
    // Switching a row off disables the boxes but keeps their ticks, and those decide what is
    // enabled when the row comes back.
    EXPECT_FALSE(page.CB_Sonne_xx[1]->isChecked());
    EXPECT_TRUE(page.CB_WI_xx[1]->isChecked());
    // Neighbours untouched.
    expect_enabled(controls_of_zone(page, 0), true);
    expect_enabled(controls_of_zone(page, 2), true);

    bit_to_checkbox(page.xx_CB[1], 1);
    // With the sun box clear and the wind box ticked, the row brings back its outputs, both boxes
    // and the wind threshold, but not the three sun edits.
    std::vector<QWidget*> on(page.xx_A[1].begin(), page.xx_A[1].end());
    on.insert(on.end(), {page.CB_Sonne_xx[1], page.CB_WI_xx[1], page.SW_WI_xx[1]});
    expect_enabled(on, true);
    expect_enabled({page.SW_xx[1], page.VZ_OUT_xx[1], page.VZ_IN_xx[1]}, false);
}

TEST_F(KonfigPageRules, RowSwitchWithWindClearLeavesWindEditAsItWas) {
    bit_to_checkbox(page.CB_WI_xx[5], 0);
    EXPECT_FALSE(page.SW_WI_xx[5]->isEnabled());
    bit_to_checkbox(page.xx_CB[5], 0);
    // Off and on again with a clear wind box: the threshold must stay disabled, while the sun
    // edits return because their box is still ticked.
    bit_to_checkbox(page.xx_CB[5], 1);
    EXPECT_FALSE(page.SW_WI_xx[5]->isEnabled());
    EXPECT_TRUE(page.SW_xx[5]->isEnabled());
}

TEST_F(KonfigPageRules, ProgramTickedSunAndWindBoxesInARowThatIsOff) {
    bit_to_checkbox(page.CB_Sonne_xx[0], 0);
    bit_to_checkbox(page.CB_WI_xx[0], 0);
    bit_to_checkbox(page.xx_CB[0], 0);
    expect_enabled(controls_of_zone(page, 0), false);

    // A user could not click this disabled box, but the program can write it, as loading does. The
    // box's rule does not ask about the row, so its three edits become enabled in a row that is
    // off.
    bit_to_checkbox(page.CB_Sonne_xx[0], 1);
    expect_enabled({page.SW_xx[0], page.VZ_OUT_xx[0], page.VZ_IN_xx[0]}, true);
    std::vector<QWidget*> off(page.xx_A[0].begin(), page.xx_A[0].end());
    off.insert(off.end(), {page.CB_Sonne_xx[0], page.CB_WI_xx[0], page.SW_WI_xx[0]});
    expect_enabled(off, false);

    bit_to_checkbox(page.CB_WI_xx[0], 1);
    // The threshold is enabled while the box above it is not, since the wind rule touches its edit
    // alone.
    EXPECT_TRUE(page.SW_WI_xx[0]->isEnabled());
    EXPECT_FALSE(page.CB_WI_xx[0]->isEnabled());
}

TEST_F(KonfigPageRules, SettingTheSameStateRunsNothing) {
    // Disable by hand what the rules would enable: a rule that ran would show.
    for (QWidget* w : controls_of_zone(page, 0)) w->setEnabled(false);
    // These calls go past the model, which still holds everything as enabled, so nothing puts the
    // widgets right until a rule or a change of theirs reaches them.
    page.SW_Sturm->setEnabled(false);
    for (QComboBox* combo : page.xx_A[kRowRe]) combo->setEnabled(false);
    const QStringList before = enabled_states(page);
    // The boxes are ticked already, so this writes the state they have and no change reaches the
    // model.
    for (QCheckBox* box : all_boxes(page)) bit_to_checkbox(box, 1);
    page.model().tick_start_boxes();
    EXPECT_EQ(enabled_states(page), before);
}

TEST_F(KonfigPageRules, RainSwitchTouchesOnlyItsSelectors) {
    const QStringList before = enabled_states(page);
    bit_to_checkbox(page.xx_CB[kRowRe], 0);
    expect_enabled({page.xx_A[kRowRe].begin(), page.xx_A[kRowRe].end()}, false);
    EXPECT_TRUE(page.xx_CB[kRowRe]->isEnabled());
    QStringList after = enabled_states(page);
    int changed = 0;
    for (int i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    // The six outputs and nothing more; the rain row has no sensor controls, and its switch stays
    // enabled.
    EXPECT_EQ(changed, 6);
    bit_to_checkbox(page.xx_CB[kRowRe], 1);
    EXPECT_EQ(enabled_states(page), before);
}

TEST_F(KonfigPageRules, StormSwitchKeepsItsText) {
    page.SW_Sturm->setText(QStringLiteral("44"));
    bit_to_checkbox(page.CB_Sturm, 0);
    EXPECT_FALSE(page.SW_Sturm->isEnabled());
    EXPECT_EQ(page.SW_Sturm->text(), QStringLiteral("44"));
    // The model knows the edit as disabled too, which is what the building of the block goes by.
    EXPECT_FALSE(page.model().values().SW_Sturm.enabled);
    bit_to_checkbox(page.CB_Sturm, 1);
    EXPECT_TRUE(page.SW_Sturm->isEnabled());
}

TEST_F(KonfigPageRules, EthernetAndWindDelayAreNeverTouched) {
    // Neither control depends on a box: CB_ETNET has no rule, and VZ_Wind is sent with all rows
    // and the storm off.
    for (QCheckBox* box : all_boxes(page)) bit_to_checkbox(box, 0);
    EXPECT_TRUE(page.CB_ETNET->isEnabled());
    EXPECT_TRUE(page.VZ_Wind->isEnabled());
    for (QCheckBox* box : all_boxes(page)) bit_to_checkbox(box, 1);
    EXPECT_TRUE(page.CB_ETNET->isEnabled());
    EXPECT_TRUE(page.VZ_Wind->isEnabled());
}

TEST_F(KonfigPageRules, ClickByTheUserRunsTheRule) {
    page.show();
    // The space key toggles the box as a user would, so the rule has to run from the widget's own
    // signal and not from a write to the model.
    QTest::keyClick(page.CB_WI_xx[2], Qt::Key_Space);
    EXPECT_FALSE(page.CB_WI_xx[2]->isChecked());
    EXPECT_FALSE(page.SW_WI_xx[2]->isEnabled());
}

// --- Values and building through the page ---

TEST_F(KonfigPageRules, StartUpPageFailsAtTheFirstSunThreshold) {
    konfig_block_t block{};
    // The thresholds of a started page are still 0, below the lower limit of 1. The checks stop at
    // the first refusal, here zone NO, and return its text.
    EXPECT_EQ(build_konfig_block(page.model().values(), block),
              QStringLiteral("Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"));
}

TEST_F(KonfigPageRules, OnlyTheRainRowActiveValidatesOnlyTheWindDelay) {
    // Counts zones, not rows, so the rain row at index 12 stays on.
    for (int z = 0; z < kKonfigZones; ++z) bit_to_checkbox(page.xx_CB[z], 0);
    bit_to_checkbox(page.CB_Sturm, 0);
    page.VZ_Wind->setText(QStringLiteral("60"));
    konfig_block_t block;
    // Fills the block with a value that is expected nowhere, so each 0 below must have been
    // written by the build.
    block.fill(9);
    ASSERT_EQ(build_konfig_block(page.model().values(), block), std::nullopt);
    // The three loops cover the sun thresholds, the wind thresholds with the storm at 67, and the
    // pairs of delays. Their edits are disabled, so they go out as 0.
    for (int i = 41; i <= 52; ++i) EXPECT_EQ(block[i], 0) << i;
    for (int i = 55; i <= 67; ++i) EXPECT_EQ(block[i], 0) << i;
    for (int i = 70; i <= 93; ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[39], 0);
    // Bit 3 of the second flag byte is the rain row, the one row still on.
    EXPECT_EQ(block[40], 8);
    // The boxes keep their ticks in a row that is off, and the flags are built from the ticks:
    // twelve zones give 255 and 240. The wind's second byte lacks the 8 because the storm box is
    // clear.
    EXPECT_EQ(block[53], 255);  // marks stay
    EXPECT_EQ(block[54], 240);
    EXPECT_EQ(block[68], 255);
    EXPECT_EQ(block[69], 240);
    EXPECT_EQ(block[94], 60);
    // The Ethernet box is bit 7 of the last byte.
    EXPECT_EQ(block[95], 128);
}

TEST_F(KonfigPageRules, StormComparisonReachesAZoneThatIsOff) {
    // 45 in zone OO is above the storm's 40. The zone's row and wind box are both off, yet its
    // text is still compared. The sun thresholds are 0 here and would be refused as well, so the
    // storm comparison comes before them.
    page.SW_Sturm->setText(QStringLiteral("40"));
    page.SW_WI_xx[3]->setText(QStringLiteral("45"));
    bit_to_checkbox(page.CB_WI_xx[3], 0);
    bit_to_checkbox(page.xx_CB[3], 0);
    konfig_block_t block{};
    EXPECT_EQ(build_konfig_block(page.model().values(), block),
              QStringLiteral("Der Schwellwert Sturm ist kleiner als der SW OO!! Fehler!!"));
}

TEST_F(KonfigPageRules, EmptyWindDelayIsAConversionError) {
    for (int z = 0; z < kKonfigZones; ++z) bit_to_checkbox(page.xx_CB[z], 0);
    bit_to_checkbox(page.CB_Sturm, 0);
    page.VZ_Wind->clear();
    konfig_block_t block{};
    // An empty text is no number, so the build throws instead of returning a refusal as it does
    // for a value outside the limits. Callers have to handle both ways.
    try {
        build_konfig_block(page.model().values(), block);
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'' ist kein gültiger Integerwert"));
    }
}

// Declared here because tests use it above its definition.
void type_into(QLineEdit* edit, const QString& text);

// --- The view of the model ---

TEST(KonfigPageView, APageShowsTheModelItIsMadeFor) {
    KonfigModel model;
    // All changes are made before the page exists, so it cannot learn of them by signal; its
    // constructor has to read boxes, enabled states, texts, marks and tips from the model.
    model.tick_start_boxes();
    model.set_box(KonfigBox::Row, 1, false);
    model.type_output(0, 0, QStringLiteral("?"));
    model.type_edit(KonfigEdit::SW, 0, QStringLiteral("131"));
    KonfigPage page(model);
    EXPECT_TRUE(page.xx_CB[0]->isChecked());
    EXPECT_FALSE(page.xx_CB[1]->isChecked());
    expect_enabled(controls_of_zone(page, 1), false);
    expect_enabled(controls_of_zone(page, 2), true);
    EXPECT_EQ(page.xx_A[0][0]->currentIndex(), -1);
    EXPECT_EQ(page.xx_A[0][0]->currentText(), QStringLiteral("?"));
    EXPECT_EQ(page.SW_xx[0]->text(), QStringLiteral("131"));
    EXPECT_TRUE(KonfigPage::marked(page.SW_xx[0]));
    EXPECT_EQ(page.SW_xx[0]->toolTip(), model.edit_tip(KonfigEdit::SW, 0));
}

// Two pages on one model: what the user does on one shows on the other.
TEST(KonfigPageView, TwoPagesOfOneModelFollowEachOther) {
    KonfigModel model;
    KonfigPage page(model);
    KonfigPage other(model);
    // Ticks the boxes with both pages already attached, so each must follow the same signal.
    model.tick_start_boxes();
    EXPECT_EQ(state(other), state(page));
    page.show();
    QTest::keyClick(page.CB_Sonne_xx[4], Qt::Key_Space);
    expect_enabled({other.SW_xx[4], other.VZ_OUT_xx[4], other.VZ_IN_xx[4]}, false);
    EXPECT_FALSE(other.CB_Sonne_xx[4]->isChecked());
    type_into(page.SW_WI_xx[2], QStringLiteral("61"));
    EXPECT_EQ(other.SW_WI_xx[2]->text(), QStringLiteral("61"));
    // The mark belongs to the model's edit, not to the widget that was typed into, so it shows on
    // the second page too.
    EXPECT_TRUE(KonfigPage::marked(other.SW_WI_xx[2]));
    // Selects the old "-", so that the typed keys replace it instead of being added to it.
    page.xx_A[5][1]->lineEdit()->selectAll();
    QTest::keyClicks(page.xx_A[5][1]->lineEdit(), QStringLiteral("uu"));
    EXPECT_EQ(other.xx_A[5][1]->currentIndex(), -1);
    EXPECT_EQ(other.xx_A[5][1]->currentText(), QStringLiteral("uu"));
    EXPECT_EQ(state(other), state(page));
}

TEST(KonfigPageRead, DisabledPageStillReportsItsOwnEnabledStates) {
    KonfigModel model;
    QWidget window;
    // The window is the page's parent and deletes it; the model is declared first and so outlives
    // both.
    auto* page = new KonfigPage(model, &window);
    page->model().tick_start_boxes();
    bit_to_checkbox(page->CB_Sonne_xx[0], 0);
    // Qt reports every child of a disabled window as disabled. The values must come from the
    // model's own states, or a block built now would carry 0 for edits that the rules allow.
    window.setEnabled(false);
    const KonfigPageValues v = page->model().values();
    EXPECT_FALSE(v.zones[0].SW.enabled);
    EXPECT_TRUE(v.zones[1].SW.enabled);
    EXPECT_TRUE(v.SW_Sturm.enabled);
}

// --- Read-back and load ---

std::array<QString, 96> texts_of(const konfig_block_t& block) {
    std::array<QString, 96> texts;
    // Writes each byte as decimal text, the form in which a file holds it, so a built block can be
    // loaded again.
    for (int i = 0; i < 96; ++i) texts[i] = QString::number(block[i]);
    return texts;
}

TEST(KonfigPageLoad, InactiveRowWithSunFlagEndsWithThreeEditsEnabled) {
    KonfigModel model;
    KonfigPage page(model);
    page.model().tick_start_boxes();
    bit_to_checkbox(page.CB_Sonne_xx[0], 0);  // NO_CB ticked, CB_Sonne_NO clear
    konfig_block_t block{};
    // 26 goes into the first byte of each row and the other two stay 0, which gives "-" for the
    // outputs.
    for (int r = 0; r < kKonfigRows; ++r) block[3 * r] = 26;
    block[39] = 0x7F;  // row NO off
    block[40] = 0xF8;
    block[53] = 0xFF;  // its sun flag set
    block[54] = 0xF0;
    block[68] = 0xFF;
    block[69] = 0xF8;
    // The row flags come first and switch row NO off. Its sun flag then ticks a box that was
    // clear, so the sun rule runs last and enables the three edits, although their own box stays
    // disabled.
    page.model().load_fields(texts_of(block));
    EXPECT_FALSE(page.xx_CB[0]->isChecked());
    EXPECT_TRUE(page.CB_Sonne_xx[0]->isChecked());
    expect_enabled({page.SW_xx[0], page.VZ_OUT_xx[0], page.VZ_IN_xx[0]}, true);
    std::vector<QWidget*> off(page.xx_A[0].begin(), page.xx_A[0].end());
    off.insert(off.end(), {page.CB_Sonne_xx[0], page.CB_WI_xx[0], page.SW_WI_xx[0]});
    expect_enabled(off, false);
}

TEST(KonfigPageLoad, SameFileOnAStartedPageLeavesTheThreeEditsDisabled) {
    KonfigModel model;
    KonfigPage page(model);
    page.model().tick_start_boxes();
    konfig_block_t block{};
    for (int r = 0; r < kKonfigRows; ++r) block[3 * r] = 26;
    block[39] = 0x7F;
    block[40] = 0xF8;
    block[53] = 0xFF;
    block[54] = 0xF0;
    block[68] = 0xFF;
    block[69] = 0xF8;
    block[94] = 5;
    // Same row and sun flags as in the test above, but the sun box is ticked from the start. Its
    // flag changes nothing, no rule runs after the row's, and all twelve controls stay disabled.
    // The result of a load depends on the boxes before it.
    page.model().load_fields(texts_of(block));
    expect_enabled(controls_of_zone(page, 0), false);
}

TEST(KonfigPageLoad, EveryFlagSetOnAStartedPageRunsNoRule) {
    KonfigModel model;
    KonfigPage page(model);
    page.model().tick_start_boxes();
    int toggles = 0;
    for (QCheckBox* box : all_boxes(page))
        QObject::connect(box, &QCheckBox::toggled, &page, [&toggles](bool) { ++toggles; });
    // Disabled on the widget alone, behind the model's back, to serve as a tell-tale.
    page.SW_xx[4]->setEnabled(false);  // a rule that ran would enable it again
    konfig_block_t block{};
    for (int r = 0; r < kKonfigRows; ++r) {
        // 218 is 26 with the two top bits set, code 3 for A6. 255 holds code 3 four times, for A5
        // to A2, and 3 holds it for A1. So all outputs read "+".
        block[3 * r] = 218;
        block[3 * r + 1] = 255;
        block[3 * r + 2] = 3;
    }
    block[39] = 255;
    block[40] = 248;
    block[53] = 255;
    block[54] = 240;
    block[68] = 255;
    block[69] = 248;
    block[95] = 128;
    page.model().load_fields(texts_of(block));
    // Every box was ticked before and is ticked by the file, so none toggles. The outputs below
    // did change, which shows that the load took place.
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(page.SW_xx[4]->isEnabled());
    for (const auto& row : page.xx_A)
        for (QComboBox* combo : row) EXPECT_EQ(combo->currentText(), QStringLiteral("+"));
}

// A load that fails at field 53 used to leave the outputs, row switches and
// emptied sun thresholds of the fields before it on the page.
TEST(KonfigPageLoad, ABadFieldChangesNoControl) {
    KonfigModel model;
    KonfigPage page(model);
    page.model().tick_start_boxes();
    // Fields 0 to 40 get valid values that differ from the start state; the rest stay empty. Empty
    // sun thresholds pass, so the conversion fails at the empty flag field 53.
    std::array<QString, 96> fields;
    for (int r = 0; r < kKonfigRows; ++r) {
        fields[3 * r] = QStringLiteral("218");
        fields[3 * r + 1] = QStringLiteral("255");
        fields[3 * r + 2] = QStringLiteral("3");
    }
    // Zeros would switch all rows off, so the boxes that are still ticked below show that nothing
    // of the valid part was applied.
    fields[39] = QStringLiteral("0");
    fields[40] = QStringLiteral("0");
    EXPECT_THROW(page.model().load_fields(fields), EConvertError);
    for (const auto& row : page.xx_A)
        for (QComboBox* combo : row) EXPECT_EQ(combo->currentIndex(), kOutputStartItem);
    for (QCheckBox* box : page.xx_CB) EXPECT_TRUE(box->isChecked());
    for (QLineEdit* e : page.SW_xx) EXPECT_EQ(e->text(), QStringLiteral("0"));
    EXPECT_EQ(page.VZ_Wind->text(), QStringLiteral("5"));
}

TEST(KonfigPageLoad, RoundTripGivesBackThePage) {
    KonfigModel model;
    KonfigPage page(model);
    page.model().tick_start_boxes();
    // Spreads the four items over the outputs so that neighbours differ; an output put in the
    // wrong place would show.
    for (int r = 0; r < kKonfigRows; ++r)
        for (int i = 0; i < kKonfigOutputs; ++i) page.xx_A[r][i]->setCurrentIndex((r + i) % 4);
    for (int z = 0; z < kKonfigZones; ++z) {
        // Each zone gets its own number, and all are within the limits: sun 10 to 21, delays 1 to
        // 12 and 60 to 49, wind 20 to 31. The wind values stay below the storm's 55, or the build
        // would be refused.
        page.SW_xx[z]->setText(QString::number(10 + z));
        page.VZ_OUT_xx[z]->setText(QString::number(1 + z));
        page.VZ_IN_xx[z]->setText(QString::number(60 - z));
        page.SW_WI_xx[z]->setText(QString::number(20 + z));
    }
    page.SW_Sturm->setText(QStringLiteral("55"));
    page.VZ_Wind->setText(QStringLiteral("17"));
    bit_to_checkbox(page.CB_Sonne_xx[2], 0);  // disabled: come back as "0"
    bit_to_checkbox(page.CB_WI_xx[7], 0);
    bit_to_checkbox(page.xx_CB[9], 0);
    bit_to_checkbox(page.xx_CB[kRowRe], 0);
    bit_to_checkbox(page.CB_ETNET, 0);

    konfig_block_t block{};
    ASSERT_EQ(build_konfig_block(page.model().values(), block), std::nullopt);

    // A second model with its own page, so nothing can come back except through the block.
    KonfigModel copy_model;
    KonfigPage copy(copy_model);
    copy.model().tick_start_boxes();
    copy.model().load_fields(texts_of(block));

    // The first page still shows the old texts in its disabled edits, but the block carried 0 for
    // them. The loop rewrites those lines: three edits of NU without sun, one of SM without wind,
    // and four of WO, whose row is off. SW_NU, for instance, goes from 12 to 0.
    QStringList expected = state(page);
    for (QString& line : expected) {
        for (const char* name : {"SW_NU=", "VZ_OUT_NU=", "VZ_IN_NU=", "SW_WI_SM=", "SW_WO=",
                                 "VZ_OUT_WO=", "VZ_IN_WO=", "SW_WI_WO="}) {
            if (line.startsWith(QString::fromLatin1(name)) && line.endsWith(" (disabled)"))
                line = QString::fromLatin1(name) + QStringLiteral("0 (disabled)");
        }
    }
    EXPECT_EQ(state(copy), expected);
    EXPECT_EQ(copy.SW_xx[2]->text(), QStringLiteral("0"));
    EXPECT_EQ(copy.SW_WI_xx[7]->text(), QStringLiteral("0"));
    // Zone 8 keeps its 20 + 8, between two neighbours that come back as 0.
    EXPECT_EQ(copy.SW_WI_xx[8]->text(), QStringLiteral("28"));
    EXPECT_EQ(copy.SW_WI_xx[9]->text(), QStringLiteral("0"));
    EXPECT_EQ(copy.SW_xx[0]->text(), QStringLiteral("10"));

    konfig_block_t again{};
    ASSERT_EQ(build_konfig_block(copy.model().values(), again), std::nullopt);
    // Building from the copy gives the same bytes, so the texts lost in the first pass do not
    // matter to what is sent.
    EXPECT_EQ(again, block);
}

TEST(KonfigPageLoad, UnselectedOutputComesBackAsPlus) {
    KonfigModel model;
    KonfigPage page(model);
    page.model().tick_start_boxes();
    for (auto* e : page.SW_xx) e->setText(QStringLiteral("1"));
    for (auto* e : page.VZ_OUT_xx) e->setText(QStringLiteral("1"));
    for (auto* e : page.VZ_IN_xx) e->setText(QStringLiteral("1"));
    for (auto* e : page.SW_WI_xx) e->setText(QStringLiteral("1"));
    // The storm equals the winds here and passes, since only a lower storm value is refused.
    page.SW_Sturm->setText(QStringLiteral("1"));
    // "?" matches no item, so the output counts as code 3 in the block. The block has no way to
    // tell this from a chosen "+", and loading therefore selects item 0.
    page.xx_A[6][3]->setEditText(QStringLiteral("?"));
    ASSERT_EQ(page.xx_A[6][3]->currentIndex(), -1);
    konfig_block_t block{};
    ASSERT_EQ(build_konfig_block(page.model().values(), block), std::nullopt);
    page.model().load_fields(texts_of(block));
    EXPECT_EQ(page.xx_A[6][3]->currentIndex(), 0);
    EXPECT_EQ(page.xx_A[6][3]->currentText(), QStringLiteral("+"));
}

// --- Help while typing ---

// A started page that the checks accept as a whole.
void fill_valid(KonfigPage& page) {
    page.model().tick_start_boxes();
    for (int z = 0; z < kKonfigZones; ++z) {
        page.SW_xx[z]->setText(QStringLiteral("50"));
        page.VZ_OUT_xx[z]->setText(QStringLiteral("5"));
        page.VZ_IN_xx[z]->setText(QStringLiteral("10"));
        page.SW_WI_xx[z]->setText(QStringLiteral("40"));
    }
    // 50 leaves room on both sides: it is above the wind's 40, and tests go past it with 55 or
    // below the winds with 30. VZ_Wind keeps its start value 5, which is allowed.
    page.SW_Sturm->setText(QStringLiteral("50"));
}

// As the user types: the old text selected and replaced.
void type_into(QLineEdit* edit, const QString& text) {
    // With all text selected the first key replaces it. An empty text has no keys to send, so
    // Backspace clears the selection instead. Each key is a change of its own, so the model also
    // sees the values in between.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// What the checks say when the page is sent, conversion errors included.
QString refusal_at_sending(const KonfigPage& page) {
    // Brings both ways of refusing together: the text that the build returns and the message of a
    // conversion error. An empty result means that the page is accepted.
    konfig_block_t block{};
    try {
        return build_konfig_block(page.model().values(), block).value_or(QString());
    } catch (const EConvertError& e) {
        return e.message();
    }
}

TEST(KonfigPageTyping, AValueTheChecksWouldRefuseIsMarkedWithTheirWords) {
    struct Case {
        const char* name;
        const char* edit;
        const char* typed;
        const char* refusal;  // nullptr: accepted
        const char* range;
    };
    // Each case changes one edit of an accepted page, so a refusal comes from that edit. The wind
    // and storm cases are within their own limits and fail against each other: 55 is above the
    // storm's 50, and a storm of 30 is below the 40 of every zone, so the first zone, NO, is
    // named. 99999999999 is refused by its limits, not as a conversion error.
    const Case cases[] = {
        {"sun above its range", "SW_NO", "131",
         "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!", "1 bis 130"},
        {"sun at its top", "SW_NO", "130", nullptr, "1 bis 130"},
        {"wind at 0", "SW_WI_SU", "0",
         "Schwellwert Wind SW_WI_SU liegt ausserhalb der Grenzwerte!!!!", "1 bis 60"},
        {"delay 0", "VZ_IN_WU", "0",
         "Die Verzögerungszeit Sonne VZ_IN_WU liegt ausserhalb der Grenzwerte!!!!", "1 bis 60"},
        {"wind delay above", "VZ_Wind", "61",
         "Die Verzögerungszeit Wind liegt ausserhalb der Grenzwerte!!!!", "1 bis 60"},
        {"wind above the storm", "SW_WI_OO", "55",
         "Der Schwellwert Sturm ist kleiner als der SW OO!! Fehler!!", "1 bis 60"},
        {"storm below the winds", "SW_Sturm", "30",
         "Der Schwellwert Sturm ist kleiner als der SW NO!! Fehler!!", "1 bis 60"},
        {"emptied", "VZ_OUT_NM", "", "'' ist kein gültiger Integerwert", "1 bis 60"},
        {"beyond 32 bits", "SW_SM", "99999999999",
         "Schwellwert Sonne SW_SM liegt ausserhalb der Grenzwerte!!!!", "1 bis 130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KonfigModel model;
        KonfigPage page(model);
        fill_valid(page);
        auto* edit = page.findChild<QLineEdit*>(QString::fromUtf8(c.edit));
        ASSERT_NE(edit, nullptr);
        // Typed through the widget, since a mark belongs to what the user enters.
        type_into(edit, QString::fromUtf8(c.typed));
        const QString refusal = c.refusal ? QString::fromUtf8(c.refusal) : QString();
        EXPECT_EQ(KonfigPage::marked(edit), c.refusal != nullptr);
        EXPECT_EQ(!edit->styleSheet().isEmpty(), c.refusal != nullptr);
        // The tip has the refusal as its first line, if there is one, and ends with the line that
        // explains the edit and its limits.
        const QStringList tip = edit->toolTip().split(u'\n');
        EXPECT_EQ(tip.first(), c.refusal ? refusal : tip.first());
        EXPECT_TRUE(tip.last().contains(QString::fromUtf8(c.range)))
            << edit->toolTip().toStdString();
        // One rule: sending says the same.
        EXPECT_EQ(refusal_at_sending(page), refusal);
    }
}

TEST(KonfigPageTyping, TheMarkFollowsTheValueAndTheSwitches) {
    KonfigModel model;
    KonfigPage page(model);
    fill_valid(page);
    // Covers every edit of the accepted page, so a mark seen later comes from the typing that
    // follows.
    for (QLineEdit* edit : page.findChildren<QLineEdit*>())
        EXPECT_FALSE(KonfigPage::marked(edit)) << edit->objectName().toStdString();

    type_into(page.SW_xx[1], QStringLiteral("200"));
    EXPECT_TRUE(KonfigPage::marked(page.SW_xx[1]));
    page.CB_Sonne_xx[1]->setChecked(false);  // disabled: not checked, not marked
    EXPECT_FALSE(KonfigPage::marked(page.SW_xx[1]));
    // The text 200 was still there, so the mark returns with the tick and without new typing.
    page.CB_Sonne_xx[1]->setChecked(true);
    EXPECT_TRUE(KonfigPage::marked(page.SW_xx[1]));
    type_into(page.SW_xx[1], QStringLiteral("20"));
    EXPECT_FALSE(KonfigPage::marked(page.SW_xx[1]));

    // The storm's mark goes when the wind threshold that it undercut comes down.
    type_into(page.SW_WI_xx[3], QStringLiteral("55"));
    // The wind threshold of zone 3 is at 55 by now, above the storm's 52, which marks the storm.
    // Lowering the wind to 45 clears both marks, so a change in one edit has to renew the marks of
    // the others.
    type_into(page.SW_Sturm, QStringLiteral("52"));
    EXPECT_TRUE(KonfigPage::marked(page.SW_Sturm));
    type_into(page.SW_WI_xx[3], QStringLiteral("45"));
    EXPECT_FALSE(KonfigPage::marked(page.SW_Sturm));
    EXPECT_FALSE(KonfigPage::marked(page.SW_WI_xx[3]));

    // Values from a file or the controller are not the user's typing.
    type_into(page.VZ_Wind, QStringLiteral("99"));
    ASSERT_TRUE(KonfigPage::marked(page.VZ_Wind));
    std::array<QString, 96> fields;
    // 0 is outside the limits of these edits, so an empty set of marks shows that the load made
    // them count as not typed, not that their values are good.
    fields.fill(QStringLiteral("0"));
    page.model().load_fields(fields);
    for (QLineEdit* edit : page.findChildren<QLineEdit*>())
        EXPECT_FALSE(KonfigPage::marked(edit)) << edit->objectName().toStdString();
}

TEST(KonfigPageTyping, EveryCodedCaptionIsExplainedAndKeepsItsText) {
    KonfigModel model;
    KonfigPage page(model);
    for (QComboBox* combo : page.findChildren<QComboBox*>()) {
        EXPECT_TRUE(combo->toolTip().contains(QStringLiteral("„u“ = Code 1")))
            << combo->objectName().toStdString();
    }
    // Finds the first label with the given text; "aktiv" occurs several times, and the test looks
    // at one of them.
    const auto label = [&page](const char* text) {
        for (QLabel* l : page.findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(text)) return l;
        // The cast gives both returns of the lambda the same pointer type, which the deduced
        // return type needs.
        return static_cast<QLabel*>(nullptr);
    };
    for (const char* text : {"A7-9 werden automatisch eingefügt!", "A1", "A6", "aktiv", "1-60s"}) {
        SCOPED_TRACE(text);
        ASSERT_NE(label(text), nullptr);
        EXPECT_FALSE(label(text)->toolTip().isEmpty());
    }
    // Searches all children of the page, so CB_Pruefen needs a tip as well as the boxes of the
    // configuration.
    for (QCheckBox* box : page.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->toolTip().isEmpty()) << box->objectName().toStdString();
}

}  // namespace
