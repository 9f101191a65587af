#include "config/ui/konfig_diff_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

TEST(KonfigDiffWindow, ListsEveryDifferenceInFourColumns) {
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
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 4);
    const QStringList headers = {"Feld", "Bedeutung", "Auf der Seite", "Im ZK3"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("SW_NO"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Schwellwert Sonne Nord Oben"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("50"));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("60"));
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
    EXPECT_TRUE(dialog.table->isHidden());
    EXPECT_EQ(dialog.table->horizontalHeaderItem(2)->text(), QStringLiteral("Gesendet"));
}

}  // namespace
