#pragma once
// The hidden table into which the CSV reader copies what it has parsed. It is
// never shown, so it is a plain class: cells addressed as (column, row).

#include <QString>

#include <vector>

class StringGrid {
  public:
    // A new grid has 5 columns and 5 rows, the first of each fixed.
    StringGrid() = default;

    int ColCount() const { return col_count_; }
    int RowCount() const { return row_count_; }
    int FixedCols() const { return fixed_cols_; }
    int FixedRows() const { return fixed_rows_; }

    // Counts below 1 become 1. Shrinking drops the cells outside and lowers
    // the fixed columns or rows to at most count - 1; growing keeps every cell.
    void setColCount(int count);
    void setRowCount(int count);

    // Limited to 0 .. count - 1, so at least one column and row stay scrollable.
    void setFixedCols(int count);
    void setFixedRows(int count);

    // Outside the grid a cell reads as empty text and a write is ignored.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& value);

  private:
    int col_count_ = 5;
    int row_count_ = 5;
    int fixed_cols_ = 1;
    int fixed_rows_ = 1;
    std::vector<std::vector<QString>> rows_ =
        std::vector<std::vector<QString>>(5, std::vector<QString>(5));
};
