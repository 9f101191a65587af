#pragma once
// A log pane: draws only the rows in sight, so a pane of 100 000 lines costs
// no more per new line than an empty one. It follows the newest line unless
// the user has scrolled up; rows can be selected and copied.

#include "app/log_model.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHash>

#include <cstdint>
#include <functional>
#include <span>

class LogView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    static constexpr qsizetype kDefaultLines = 100000;

    // Lines a pane shows at its wanted height, scroll bar below included.
    static constexpr int kLinesInSight = 6;

    explicit LogView(QWidget* parent = nullptr, qsizetype capacity = kDefaultLines);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    ~LogView() override;

    // A line stamped with the view's clock, and the frame it came with.
    void append(const QString& text, std::span<const std::uint8_t> frame = {});
    void clear();
    // Milliseconds since the epoch; the system clock unless a test sets one.
    void set_clock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    LogModel& model() { return model_; }
    const LogModel& model() const { return model_; }
    // Every row as the pane shows it.
    QStringList lines() const;

    bool following() const { return follow_; }
    int first_visible_row() const;
    // Selected rows, first and last; -1 when nothing is selected.
    int selection_first() const;
    int selection_last() const;
    void select_rows(int anchor, int current);
    QString selected_text() const;
    // Selected rows to the clipboard, one per line.
    void copy() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class LogViewAccessible;
    void rows_inserted(int first, int last);
    void rows_removed(int first, int last);
    void model_reset();
    void update_scroll_range();
    void scroll_to_end();
    void scrolled(int value);
    void ensure_visible(int row);
    int row_height() const;
    int rows_in_sight() const;
    int row_at(int y) const;
    void forget_accessible_rows();

    LogModel model_;
    std::function<qint64()> clock_;
    bool follow_ = true;
    bool adjusting_ = false;
    int anchor_ = -1;
    int current_ = -1;
    // Accessible rows handed out, by row; dropped when the rows change.
    mutable QHash<int, QAccessible::Id> accessible_rows_;
};
