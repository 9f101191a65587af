#pragma once
// The rows of a log pane over its store: the lines as they were logged,
// optionally with their times in front and the frame's bytes in hex under
// each telegram, optionally only the lines that contain a text.

#include "app/log_store.h"
#include "files/file_errors.h"

#include <QAbstractListModel>

#include <cstdint>
#include <deque>
#include <span>

class LogModel : public QAbstractListModel {
  public:
    explicit LogModel(qsizetype capacity, QObject* parent = nullptr);

    void append(qint64 time_ms, const QString& text, std::span<const std::uint8_t> frame = {});
    void clear();

    void set_show_times(bool on);
    void set_show_hex(bool on);
    // Only lines containing the text, case-insensitive; empty shows all.
    void set_filter(const QString& text);
    bool show_times() const { return show_times_; }
    bool show_hex() const { return show_hex_; }
    QString filter() const { return filter_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString row_text(int row) const;
    // Characters of the longest row there can be.
    qsizetype widest_row() const;

    // Every line with its date and time, and its frame under it while hex is
    // shown; the filter leaves out nothing. Failures raise EInOutError.
    void save(const QString& path) const;

    const LogStore& store() const { return store_; }

    static QString time_text(qint64 time_ms);       // "hh:mm:ss.zzz"
    static QString full_time_text(qint64 time_ms);  // "yyyy-MM-ddThh:mm:ss.zzz"
    static QString hex_text(const QByteArray& bytes);

  private:
    // Without filter and hex, row n is line n and rows_ stays empty.
    bool direct() const { return filter_.isEmpty() && !show_hex_; }
    bool matches(qsizetype line) const;
    int rows_of(qsizetype line) const;
    void rebuild();

    LogStore store_;
    bool show_times_ = false;
    bool show_hex_ = false;
    QString filter_;
    // Serial * 2 for a line's row, + 1 for the hex row under it.
    std::deque<std::uint64_t> rows_;
    qsizetype widest_text_ = 0;
    qsizetype widest_frame_ = 0;
};
