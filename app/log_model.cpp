/*
 * Turns the stored lines into list rows and tells attached views about each change. With neither
 * filter nor hex view, a row number is the line number and rows_ stays empty; otherwise rows_ maps
 * rows to lines by serial number. append() extends that map as lines arrive, while a new filter or
 * hex setting makes rebuild() compute it afresh. Both use matches() and rows_of(), so a line gets
 * the same rows either way.
 */
#include "app/log_model.h"

#include "files/text_file.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QString kHexIndent = QStringLiteral("  ");
constexpr qsizetype kTimeChars = 13;  // "hh:mm:ss.zzz "

}  // namespace

LogModel::LogModel(qsizetype capacity, QObject* parent)
    : QAbstractListModel(parent), store_(capacity) {}

QString LogModel::time_text(qint64 time_ms) {
    return QDateTime::fromMSecsSinceEpoch(time_ms).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString LogModel::full_time_text(qint64 time_ms) {
    return QDateTime::fromMSecsSinceEpoch(time_ms).toString(
        QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

QString LogModel::hex_text(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

int LogModel::rows_of(qsizetype line) const {
    return show_hex_ && store_.has_frame(line) ? 2 : 1;
}

// The time is not searched. Hex is searched as displayed, capitals with a blank between bytes, and
// a hit in either text or frame brings in both rows of the line.
bool LogModel::matches(qsizetype line) const {
    if (filter_.isEmpty()) return true;
    if (store_.text(line).contains(filter_, Qt::CaseInsensitive)) return true;
    return show_hex_ && store_.has_frame(line) &&
           hex_text(store_.frame(line)).contains(filter_, Qt::CaseInsensitive);
}

// A full store gives up its oldest line here first, so that removal and insertion reach the views
// as two separate, correctly bracketed changes.
void LogModel::append(qint64 time_ms, const QString& text, std::span<const std::uint8_t> frame) {
    if (store_.size() >= store_.capacity()) {
        const std::uint64_t serial = store_.first_serial();
        if (direct()) {
            beginRemoveRows({}, 0, 0);
            store_.drop_oldest();
            endRemoveRows();
        } else {
            // Rows ascend by serial, so those of the oldest line are at the front: none if
            // filtered out, otherwise one or two. With serial 500 and entries 1000, 1001, 1002, n
            // becomes 2.
            int n = 0;
            while (static_cast<std::size_t>(n) < rows_.size() &&
                   rows_[static_cast<std::size_t>(n)] / 2 == serial)
                ++n;
            if (n > 0) beginRemoveRows({}, 0, n - 1);
            rows_.erase(rows_.begin(), rows_.begin() + n);
            store_.drop_oldest();
            if (n > 0) endRemoveRows();
        }
    }
    // Dropping a line does not lower these maxima, so they are upper bounds until clear().
    widest_text_ = std::max(widest_text_, text.size());
    widest_frame_ = std::max(widest_frame_, static_cast<qsizetype>(frame.size()));
    const int first = rowCount();
    if (direct()) {
        beginInsertRows({}, first, first);
        store_.append(time_ms, text, frame);
        endInsertRows();
        return;
    }
    // matches() reads from the store, so the line has to be in it first. Views notice nothing yet,
    // since rowCount() counts rows_ here.
    store_.append(time_ms, text, frame);
    const qsizetype line = store_.size() - 1;
    if (!matches(line)) return;
    const int n = rows_of(line);
    const std::uint64_t serial = store_.first_serial() + static_cast<std::uint64_t>(line);
    beginInsertRows({}, first, first + n - 1);
    rows_.push_back(serial * 2);
    if (n == 2) rows_.push_back(serial * 2 + 1);
    endInsertRows();
}

void LogModel::clear() {
    beginResetModel();
    store_.clear();
    rows_.clear();
    widest_text_ = 0;
    widest_frame_ = 0;
    endResetModel();
}

void LogModel::set_show_times(bool on) {
    if (on == show_times_) return;
    show_times_ = on;
    // Same rows, other texts.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

void LogModel::set_show_hex(bool on) {
    if (on == show_hex_) return;
    show_hex_ = on;
    rebuild();
}

void LogModel::set_filter(const QString& text) {
    if (text == filter_) return;
    filter_ = text;
    rebuild();
}

void LogModel::rebuild() {
    beginResetModel();
    rows_.clear();
    if (!direct()) {
        const std::uint64_t first = store_.first_serial();
        for (qsizetype line = 0; line < store_.size(); ++line) {
            if (!matches(line)) continue;
            const std::uint64_t serial = first + static_cast<std::uint64_t>(line);
            rows_.push_back(serial * 2);
            if (rows_of(line) == 2) rows_.push_back(serial * 2 + 1);
        }
    }
    endResetModel();
}

int LogModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(direct() ? store_.size() : static_cast<qsizetype>(rows_.size()));
}

QString LogModel::row_text(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    qsizetype line = row;
    bool hex_row = false;
    if (!direct()) {
        const std::uint64_t entry = rows_[static_cast<std::size_t>(row)];
        line = static_cast<qsizetype>(entry / 2 - store_.first_serial());
        hex_row = entry % 2 != 0;
    }
    QString text = hex_row ? kHexIndent + hex_text(store_.frame(line)) : store_.text(line);
    if (!show_times_) return text;
    return time_text(store_.time_ms(line)) + u' ' + text;
}

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    return row_text(index.row());
}

// A frame of n bytes takes 3n - 1 characters plus the indent: 8 bytes give 25, or 38 with the
// time.
qsizetype LogModel::widest_row() const {
    const qsizetype hex =
        show_hex_ && widest_frame_ > 0 ? kHexIndent.size() + 3 * widest_frame_ - 1 : 0;
    return std::max(widest_text_, hex) + (show_times_ ? kTimeChars : 0);
}

void LogModel::save(const QString& path) const {
    qsizetype line = 0;
    // line lives outside the lambda, so each call resumes where the last one stopped; false
    // reports that no line is left. Pieces end on whole lines and may therefore run over the
    // limit.
    write_file(path, [this, &line](QByteArray& piece) {
        if (line >= store_.size()) return false;
        QString text;
        // About 64 KiB at a time.
        for (; line < store_.size() && text.size() < qsizetype{32} * 1024; ++line) {
            const QString when = full_time_text(store_.time_ms(line));
            text += when + u' ' + store_.text(line) + QStringLiteral("\r\n");
            if (show_hex_ && store_.has_frame(line))
                text += when + u' ' + kHexIndent + hex_text(store_.frame(line)) +
                        QStringLiteral("\r\n");
        }
        piece = text.toUtf8();
        return true;
    });
}
