/*
 * Tests the dialog that lists configuration differences in a table, together with the helpers that
 * pick a value's unit and word the count above the table. Each test builds the dialog from a
 * purpose and a list of differences, then reads its public widgets or finds them by object name,
 * without showing the window. The purpose decides the wording of a column header and whether a
 * send button exists; the list decides the rows. As with all widgets, a QApplication must exist
 * first.
 */
#include "config/ui/konfig_diff_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

TEST(KonfigDiffWindow, ListsEveryDifferenceWithItsUnit) {
    // The four texts fill the first four cells of a row in this order; the fifth cell, the unit,
    // is not part of the difference.
    const std::vector<KonfigDifference> differences = {
        {"NO_A3", "Nord Oben, Ausgang A3", "-", "+"},
        {"SW_NO", "Schwellwert Sonne Nord Oben", "50", "60"},
    };
    KonfigDiffDialog dialog(KonfigCheck::Purpose::Compare, differences);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("KonfigDiff"));
    EXPECT_EQ(dialog.summary->text(), QStringLiteral("2 Unterschiede:"));
    QTableWidget* table = dialog.findChild<QTableWidget*>(QStringLiteral("KonfigDiffTabelle"));
    ASSERT_EQ(table, dialog.table);
    EXPECT_FALSE(table->isHidden());
    // item() gives null for a cell that does not exist, so the size has to hold before cells are
    // read.
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 5);
    const QStringList headers = {"Feld", "Bedeutung", "Auf der Seite", "Im ZK3", "Einheit"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    // An output has no unit, yet its cell must hold an item with empty text, or this read would go
    // through null.
    EXPECT_EQ(table->item(0, 4)->text(), QString());
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("SW_NO"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Schwellwert Sonne Nord Oben"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("50"));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("60"));
    EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("klx"));
}

// Each value in the unit of its header on the page; outputs and boxes have none.
TEST(KonfigDiffWindow, TheUnitsAreThoseOfThePage) {
    // The delays differ in unit: VZ_OUT and VZ_IN count minutes, VZ_Wind seconds. A name that fits
    // none of the edits gets an empty unit, not an error.
    const struct {
        QString control;
        const char* unit;
    } cases[] = {
        {konfig_edit_name(KonfigEdit::SW, 0), "klx"},
        {konfig_edit_name(KonfigEdit::SW_WI, 11), "km/h"},
        {konfig_edit_name(KonfigEdit::SW_Sturm, 0), "km/h"},
        {konfig_edit_name(KonfigEdit::VZ_OUT, 3), "Min"},
        {konfig_edit_name(KonfigEdit::VZ_IN, 3), "Min"},
        {konfig_edit_name(KonfigEdit::VZ_Wind, 0), "s"},
        {konfig_output_name(0, 2), ""},
        {konfig_box_name(KonfigBox::Wind, 4), ""},
        {QStringLiteral("Byte 95"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(konfig_diff_unit(c.control), c.unit) << c.control.toStdString();
}

// The comparison leads on to the send; the window after a send does not.
TEST(KonfigDiffWindow, TheComparisonOffersTheSendBesideOk) {
    const std::vector<KonfigDifference> one = {{"NO_A3", "Nord Oben, Ausgang A3", "-", "+"}};
    KonfigDiffDialog compare(KonfigCheck::Purpose::Compare, one);
    ASSERT_NE(compare.send, nullptr);
    EXPECT_EQ(compare.send, compare.findChild<QPushButton*>(QStringLiteral("KonfigDiffSenden")));
    EXPECT_EQ(compare.send->text(), QStringLiteral("Übertragen…"));
    EXPECT_EQ(compare.send->accessibleName(), QStringLiteral("Übertragen…"));
    EXPECT_NE(compare.findChild<QPushButton*>(QStringLiteral("KonfigDiffOK")), nullptr);
    EXPECT_FALSE(compare.send_chosen());
    compare.send->click();
    EXPECT_TRUE(compare.send_chosen());
    EXPECT_EQ(compare.result(), QDialog::Accepted);

    // A fresh dialog, since the click above has left send_chosen() true in the first.
    KonfigDiffDialog ok(KonfigCheck::Purpose::Compare, one);
    ok.findChild<QPushButton*>(QStringLiteral("KonfigDiffOK"))->click();
    EXPECT_FALSE(ok.send_chosen());

    KonfigDiffDialog verify(KonfigCheck::Purpose::Verify, one);
    EXPECT_EQ(verify.send, nullptr);
    EXPECT_EQ(verify.findChild<QPushButton*>(QStringLiteral("KonfigDiffSenden")), nullptr);
}

TEST(KonfigDiffWindow, OneDifferenceIsSingular) {
    const std::vector<KonfigDifference> one = {{"NO_A3", "Nord Oben, Ausgang A3", "-", "+"}};
    EXPECT_EQ(KonfigDiffDialog(KonfigCheck::Purpose::Compare, one).summary->text(),
              QStringLiteral("1 Unterschied:"));
    EXPECT_EQ(konfig_differences_count_text(12), QStringLiteral("12 Unterschiede:"));
}

TEST(KonfigDiffWindow, NoDifferenceSaysSo) {
    KonfigDiffDialog dialog(KonfigCheck::Purpose::Verify, {});
    EXPECT_EQ(dialog.summary->text(), QStringLiteral("Keine Unterschiede."));
    // With an empty list the table is hidden but still built, headers included; the third one
    // reads "Gesendet" here and "Auf der Seite" for a comparison.
    EXPECT_TRUE(dialog.table->isHidden());
    EXPECT_EQ(dialog.table->horizontalHeaderItem(2)->text(), QStringLiteral("Gesendet"));
}

}  // namespace
