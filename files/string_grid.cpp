/*
 * Keeps a table of text whose size is held both in the counts and in the nested vectors. The
 * setters change the two together, because Cells and setCells check an index against the counts
 * alone before using it on the vectors.
 */
#include "files/string_grid.h"

#include <algorithm>

void StringGrid::setColCount(int count) {
    col_count_ = std::max(count, 1);
    for (auto& row : rows_) row.resize(static_cast<std::size_t>(col_count_));
    // Shrinking to one column leaves 0 fixed ones; growing again does not bring them back.
    fixed_cols_ = std::min(fixed_cols_, col_count_ - 1);
}

void StringGrid::setRowCount(int count) {
    row_count_ = std::max(count, 1);
    // New rows get the current column count, so all rows stay equally long.
    rows_.resize(static_cast<std::size_t>(row_count_),
                 std::vector<QString>(static_cast<std::size_t>(col_count_)));
    fixed_rows_ = std::min(fixed_rows_, row_count_ - 1);
}

void StringGrid::setFixedCols(int count) {
    fixed_cols_ = std::clamp(count, 0, col_count_ - 1);
}

void StringGrid::setFixedRows(int count) {
    fixed_rows_ = std::clamp(count, 0, row_count_ - 1);
}

QString StringGrid::Cells(int col, int row) const {
    if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StringGrid::setCells(int col, int row, const QString& value) {
    if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = value;
}
