#pragma once
// How many X-codes of each kind of command and of each configuration row
// arrived in a run of the reception test, with the time of the last of each.

#include "diag/xcode.h"
#include "link/konvert.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>

class XcodeCounts : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The seven kinds, "andere" (a last digit without a kind), the 13 rows
    // and "unbekannt", always in this order.
    static constexpr int kKinds = 8;
    static constexpr int kRows = 14;
    enum Column { GROUP, NAME, COUNT, LAST, COLUMNS };

    explicit XcodeCounts(QObject* parent = nullptr);

    void add(const XcodeShown& shown, const Timestamp& when);
    // A line's count and last time at once, as a file read back holds them.
    void set_line(int line, std::uint64_t count, const Timestamp& last);
    void clear();

    // Index into the table of a kind text and of a row name.
    static int kind_line(const QString& kind);
    static int row_line(const QString& row_name);
    std::uint64_t count(int line) const { return lines_[static_cast<std::size_t>(line)].count; }
    QString last(int line) const;
    static QString line_name(int line);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Line {
        std::uint64_t count = 0;
        Timestamp last;
    };
    void bump(int line, const Timestamp& when);
    std::array<Line, kKinds + kRows> lines_{};
};
