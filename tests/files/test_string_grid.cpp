/*
 * Checks the bounds rules of StringGrid: which reads and writes fall outside, what a resize keeps,
 * and how the fixed counts follow the column and row counts. Each test builds its own grid, so
 * indexes 0 to 4 are inside until a setter changes the counts. Cells are addressed column first,
 * then row.
 */
#include "files/string_grid.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

TEST(StringGrid, StartsWithFiveByFiveAndOneFixedColumnAndRow) {
    StringGrid g;
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cells(4, 4), QString());
}

TEST(StringGrid, CellsReadBackAndOutsideReadsEmpty) {
    StringGrid g;
    g.setCells(2, 3, QStringLiteral("x"));
    EXPECT_EQ(g.Cells(2, 3), QStringLiteral("x"));
    // The mirrored index must stay empty, which shows that column and row are not mixed up.
    EXPECT_EQ(g.Cells(3, 2), QString());
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 5}, {1000, 1000}})
        EXPECT_EQ(g.Cells(c, r), QString()) << c << "," << r;
}

TEST(StringGrid, WritesOutsideAreIgnored) {
    StringGrid g;
    g.setCells(5, 0, QStringLiteral("x"));
    g.setCells(-1, 0, QStringLiteral("x"));
    // With six columns, column 5 becomes valid, so a write that had been stored instead of dropped
    // would show up now.
    g.setColCount(6);
    EXPECT_EQ(g.Cells(5, 0), QString());
}

TEST(StringGrid, CountsBelowOneBecomeOne) {
    StringGrid g;
    for (int count : {0, -1, -100}) {
        g.setColCount(count);
        g.setRowCount(count);
        EXPECT_EQ(g.ColCount(), 1) << count;
        EXPECT_EQ(g.RowCount(), 1) << count;
        // A single column or row cannot stay fixed.
        EXPECT_EQ(g.FixedCols(), 0);
        EXPECT_EQ(g.FixedRows(), 0);
    }
}

TEST(StringGrid, ResizingKeepsCellsInside) {
    StringGrid g;
    g.setCells(0, 0, QStringLiteral("a"));
    g.setCells(4, 4, QStringLiteral("b"));
    g.setCells(1, 2, QStringLiteral("c"));
    g.setColCount(100);
    g.setRowCount(200);
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(g.Cells(4, 4), QStringLiteral("b"));
    g.setCells(99, 199, QStringLiteral("z"));
    EXPECT_EQ(g.Cells(99, 199), QStringLiteral("z"));
    // Two columns and three rows make (1, 2) the last cell inside, while (4, 4) falls out.
    g.setColCount(2);
    g.setRowCount(3);
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("c"));
    EXPECT_EQ(g.Cells(4, 4), QString());
    // Cells dropped by shrinking do not come back.
    g.setColCount(5);
    g.setRowCount(5);
    EXPECT_EQ(g.Cells(4, 4), QString());
}

TEST(StringGrid, FixedCountsStayBelowTheCounts) {
    StringGrid g;
    g.setFixedCols(3);
    g.setFixedRows(4);
    EXPECT_EQ(g.FixedCols(), 3);
    EXPECT_EQ(g.FixedRows(), 4);
    g.setFixedCols(5);
    g.setFixedRows(-2);
    // Five columns allow at most four fixed ones, so 5 is cut to 4, and a negative count becomes
    // 0.
    EXPECT_EQ(g.FixedCols(), 4);
    EXPECT_EQ(g.FixedRows(), 0);
    g.setColCount(2);
    EXPECT_EQ(g.FixedCols(), 1);
    g.setFixedCols(0);
    // Growing again does not bring a fixed column back.
    g.setColCount(10);
    EXPECT_EQ(g.FixedCols(), 0);
}
