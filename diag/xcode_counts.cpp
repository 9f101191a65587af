#include "diag/xcode_counts.h"

namespace {

const std::array<QString, XcodeCounts::kKinds>& kind_names() {
    static const std::array<QString, XcodeCounts::kKinds> names = {
        QStringLiteral("Service"),    QStringLiteral("Sonne hell"), QStringLiteral("Sonne dunkel"),
        QStringLiteral("Regen"),      QStringLiteral("Kein Regen"), QStringLiteral("Wind schwach"),
        QStringLiteral("Wind stark"), QStringLiteral("andere")};
    return names;
}

}  // namespace

XcodeCounts::XcodeCounts(QObject* parent) : QAbstractTableModel(parent) {}

int XcodeCounts::kind_line(const QString& kind) {
    const auto& names = kind_names();
    for (int i = 0; i < kKinds - 1; ++i)
        if (names[static_cast<std::size_t>(i)] == kind) return i;
    return kKinds - 1;
}

int XcodeCounts::row_line(const QString& row_name) {
    const auto& names = row_names();
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == row_name) return kKinds + static_cast<int>(k);
    return kKinds + kRows - 1;
}

QString XcodeCounts::line_name(int line) {
    if (line < kKinds) return kind_names()[static_cast<std::size_t>(line)];
    if (line < kKinds + kRows - 1) return row_names()[static_cast<std::size_t>(line - kKinds)];
    return QStringLiteral("unbekannt");
}

QString XcodeCounts::last(int line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    // Count 0 marks a line whose time was not set since the start or the last clear().
    if (l.count == 0) return {};
    return l.last.date + u' ' + l.last.time;
}

void XcodeCounts::add(const XcodeShown& shown, const Timestamp& when) {
    bump(kind_line(shown.kind), when);
    bump(row_line(shown.row_name), when);
}

void XcodeCounts::bump(int line, const Timestamp& when) {
    Line& l = lines_[static_cast<std::size_t>(line)];
    ++l.count;
    l.last = when;
    // Group and name are fixed for a line, so only the last two columns are reported as changed.
    emit dataChanged(index(line, COUNT), index(line, LAST));
}

void XcodeCounts::set_line(int line, std::uint64_t count, const Timestamp& last) {
    lines_[static_cast<std::size_t>(line)] = {count, last};
    emit dataChanged(index(line, COUNT), index(line, LAST));
}

void XcodeCounts::clear() {
    // Every line changes at once, so one model reset stands in for 22 separate signals.
    beginResetModel();
    lines_ = {};
    endResetModel();
}

int XcodeCounts::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : kKinds + kRows;
}

int XcodeCounts::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

QVariant XcodeCounts::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int line = index.row();
    if (role == Qt::TextAlignmentRole && index.column() == COUNT)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
        case GROUP:
            return line < kKinds ? QStringLiteral("Befehlsart") : QStringLiteral("Zeile");
        case NAME:
            return line_name(line);
        case COUNT:
            return QString::number(count(line));
        case LAST:
            return last(line);
        default:
            return {};
    }
}

QVariant XcodeCounts::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case GROUP:
            return QStringLiteral("Gruppe");
        case NAME:
            return QStringLiteral("Name");
        case COUNT:
            return QStringLiteral("Anzahl");
        case LAST:
            return QStringLiteral("Zuletzt");
        default:
            return {};
    }
}
