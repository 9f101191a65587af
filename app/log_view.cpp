/*
 * Paints the rows of its own LogModel and keeps scroll position and selection in step with it. The
 * vertical scroll bar counts rows, the horizontal one pixels. Model signals lead to
 * rows_inserted(), rows_removed() or model_reset(), which drop the accessible rows, renew the
 * scroll range and then place the scroll bar. adjusting_ marks scroll bar changes made by the view
 * itself, so that scrolled() does not take them for the user's and alter follow_. The two
 * accessibility classes offer the same rows to assistive tools.
 */
#include "app/log_view.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

// One row of a pane for assistive tools.
class LogRowAccessible : public QAccessibleInterface {
  public:
    LogRowAccessible(LogView* view, int row) : view_(view), row_(row) {}
    int row() const { return row_; }
    const LogView* view() const { return view_; }

    // The tool may keep this object longer than the view lives or the row exists; the QPointer
    // turns null with the view, and the row is checked against the current count.
    bool isValid() const override { return view_ && row_ < view_->model().rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return {};
        return view_->model().row_text(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QWidget* vp = view_->viewport();
        // Rows scrolled out above get a negative y, so their rectangle lies outside the viewport.
        const int y = (row_ - view_->first_visible_row()) * view_->fontMetrics().height();
        return QRect(vp->mapToGlobal(QPoint(0, y)),
                     QSize(vp->width(), view_->fontMetrics().height()));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = true;
        s.readOnly = true;
        if (isValid())
            s.selected = row_ >= view_->selection_first() && row_ <= view_->selection_last() &&
                         view_->selection_first() >= 0;
        return s;
    }

  private:
    QPointer<LogView> view_;
    int row_;
};

// The pane as a list whose items are its rows.
class LogViewAccessible : public QAccessibleWidget {
  public:
    explicit LogViewAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::List) {}

    int childCount() const override { return view()->model().rowCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Asking twice for a row yields the same interface. Once registered, it belongs to Qt's
        // accessibility cache, and the stored id is what forget_accessible_rows() needs to delete
        // it.
        auto& handed_out = view()->accessible_rows_;
        if (const auto it = handed_out.constFind(index); it != handed_out.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* row = new LogRowAccessible(view(), index);
        handed_out.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const LogRowAccessible*>(child);
        // A row of another pane is no child of this one, even if its number would fit.
        return row && row->view() == view() ? row->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!view()->viewport()->rect().contains(local)) return nullptr;
        const int row = view()->row_at(local.y());
        return row < 0 ? nullptr : child(row);
    }

  private:
    LogView* view() const { return static_cast<LogView*>(widget()); }
};

namespace {

// Returning null for other classes leaves them to Qt's remaining factories.
QAccessibleInterface* log_view_accessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("LogView") && object && object->isWidgetType())
        return new LogViewAccessible(static_cast<LogView*>(object));
    return nullptr;
}

QAction* add_action(QWidget* owner, const QString& text, QKeySequence::StandardKey key) {
    auto* action = new QAction(text, owner);
    action->setShortcut(key);
    // The shortcut works while the focus is in this pane, so several panes in a window can each
    // have their own Copy without ambiguity.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

}  // namespace

LogView::LogView(QWidget* parent, qsizetype capacity)
    : QAbstractScrollArea(parent),
      model_(capacity),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    // A static local runs its initialiser once, so further panes do not install the factory again.
    static const bool factory_installed = [] {
        QAccessible::installFactory(log_view_accessible);
        return true;
    }();
    (void)factory_installed;
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The context menu is built from the widget's actions, which are the two added below.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(add_action(this, QStringLiteral("Kopieren"), QKeySequence::Copy), &QAction::triggered,
            this, [this] { copy(); });
    connect(add_action(this, QStringLiteral("Alles markieren"), QKeySequence::SelectAll),
            &QAction::triggered, this, [this] { select_rows(0, model_.rowCount() - 1); });

    // These signals come after the model has changed, so the handlers already see the new
    // rowCount().
    connect(&model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rows_inserted(first, last); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rows_removed(first, last); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { model_reset(); });
    // Showing or hiding the times changes the width of the rows but not their number, so selection
    // and position can stay.
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this] {
        update_scroll_range();
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { scrolled(v); });
    update_scroll_range();
}

// The interfaces are held by Qt and not by this object, so they have to be deleted explicitly.
LogView::~LogView() {
    forget_accessible_rows();
}

void LogView::append(const QString& text, std::span<const std::uint8_t> frame) {
    model_.append(clock_(), text, frame);
}

void LogView::clear() {
    model_.clear();
}

QStringList LogView::lines() const {
    QStringList out;
    const int rows = model_.rowCount();
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) out.append(model_.row_text(r));
    return out;
}

QSize LogView::sizeHint() const {
    return {256, kLinesInSight * row_height() + 2 * frameWidth() +
                     horizontalScrollBar()->sizeHint().height()};
}

// A line at least: a strip pushed to its minimum still shows the last one.
QSize LogView::minimumSizeHint() const {
    return {64, row_height() + 2 * frameWidth()};
}

int LogView::row_height() const {
    // Used as a divisor in rows_in_sight() and row_at(), so it must not be zero.
    return std::max(1, fontMetrics().height());
}

// Counts whole rows; one cut off at the bottom edge is painted but not counted.
int LogView::rows_in_sight() const {
    return std::max(1, viewport()->height() / row_height());
}

int LogView::first_visible_row() const {
    return verticalScrollBar()->value();
}

// A y above the viewport gives the first visible row, a y below the last row gives -1.
int LogView::row_at(int y) const {
    const int row = first_visible_row() + std::max(0, y) / row_height();
    return row < model_.rowCount() ? row : -1;
}

int LogView::selection_first() const {
    return anchor_ < 0 ? -1 : std::min(anchor_, current_);
}

int LogView::selection_last() const {
    return anchor_ < 0 ? -1 : std::max(anchor_, current_);
}

// The anchor may lie below the current row; selection_first() and selection_last() put them in
// order. "Select all" on an empty pane passes -1 as current and so clears the selection.
void LogView::select_rows(int anchor, int current) {
    const int last = model_.rowCount() - 1;
    if (last < 0 || anchor < 0 || current < 0) {
        anchor_ = current_ = -1;
    } else {
        anchor_ = std::min(anchor, last);
        current_ = std::min(current, last);
    }
    viewport()->update();
}

QString LogView::selected_text() const {
    if (anchor_ < 0) return {};
    QStringList rows;
    for (int r = selection_first(); r <= selection_last(); ++r) rows.append(model_.row_text(r));
    return rows.join(u'\n');
}

void LogView::copy() const {
    if (anchor_ >= 0) QGuiApplication::clipboard()->setText(selected_text());
}

void LogView::update_scroll_range() {
    // setRange() may pull the value back and emit valueChanged. The flag is restored instead of
    // cleared, so that a caller that has set it keeps it.
    const bool was_adjusting = adjusting_;
    adjusting_ = true;
    const int sight = rows_in_sight();
    QScrollBar* v = verticalScrollBar();
    // The maximum is the top row at which the last row is just in sight: 100 rows with 6 in sight
    // give 94.
    v->setRange(0, std::max(0, model_.rowCount() - sight));
    v->setPageStep(sight);
    // One digit stands for any character, which holds for the fixed-width font set in the
    // constructor. The 4 pixels are margin; paintEvent() starts the text 2 pixels in.
    const qsizetype width =
        model_.widest_row() * fontMetrics().horizontalAdvance(u'0') + 4;  // fixed pitch
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, static_cast<int>(std::max<qsizetype>(0, width - viewport()->width())));
    h->setPageStep(viewport()->width());
    adjusting_ = was_adjusting;
}

void LogView::scroll_to_end() {
    adjusting_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    adjusting_ = false;
}

// Reaching the bottom switches following on again, leaving it switches following off.
void LogView::scrolled(int value) {
    // Only the user's scrolling decides whether the pane follows.
    if (!adjusting_) follow_ = value >= verticalScrollBar()->maximum();
}

// Scrolls as little as needed. With top row 10 and 6 rows in sight, row 16 moves the top to 11.
// adjusting_ stays unset, so moving by key or dragging counts as the user's scrolling and can stop
// or resume following.
void LogView::ensure_visible(int row) {
    const int top = first_visible_row();
    const int sight = rows_in_sight();
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + sight)
        verticalScrollBar()->setValue(row - sight + 1);
}

void LogView::rows_inserted(int, int) {
    forget_accessible_rows();
    // The range has to grow first, since a scroll bar limits its value to the current maximum.
    update_scroll_range();
    if (follow_) scroll_to_end();
    viewport()->update();
}

void LogView::rows_removed(int first, int last) {
    forget_accessible_rows();
    const int n = last - first + 1;
    // Rows behind the removed ones move up by n; a removed row falls to the first position of the
    // gap. With rows 0 and 1 removed, row 5 becomes 3 and row 1 becomes 0. An unset -1 stays as it
    // is.
    const auto shifted = [&](int row) {
        if (row < 0) return row;
        return row > last ? row - n : std::min(row, first);
    };
    // Read before update_scroll_range(), which may already pull the value back. Shifting it keeps
    // the same lines before a user who has scrolled up, even while old lines drop out.
    const int top = shifted(first_visible_row());
    anchor_ = shifted(anchor_);
    current_ = shifted(current_);
    if (model_.rowCount() == 0) anchor_ = current_ = -1;
    update_scroll_range();
    adjusting_ = true;
    verticalScrollBar()->setValue(follow_ ? verticalScrollBar()->maximum() : top);
    adjusting_ = false;
    viewport()->update();
}

void LogView::model_reset() {
    forget_accessible_rows();
    // After a reset the old row numbers may stand for other lines, so the selection cannot be
    // carried over.
    anchor_ = current_ = -1;
    update_scroll_range();
    if (follow_) scroll_to_end();
    viewport()->update();
}

// Each interface holds a fixed row number, which would name another line once rows move. Tools
// have to ask for the rows again.
void LogView::forget_accessible_rows() {
    for (const QAccessible::Id id : std::as_const(accessible_rows_))
        QAccessible::deleteAccessibleInterface(id);
    accessible_rows_.clear();
}

void LogView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QFontMetrics fm = fontMetrics();
    const int h = row_height();
    const int x = 2 - horizontalScrollBar()->value();
    const int rows = model_.rowCount();
    const int lo = selection_first();
    const int hi = selection_last();
    const QPalette& pal = palette();
    // Starts at the top row and ends at the bottom edge, so the cost depends on the height of the
    // pane and not on the length of the log.
    for (int r = first_visible_row(), y = 0; r < rows && y < viewport()->height(); ++r, y += h) {
        const bool selected = lo >= 0 && r >= lo && r <= hi;
        if (selected) p.fillRect(0, y, viewport()->width(), h, pal.brush(QPalette::Highlight));
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // drawText() takes the baseline, hence the ascent added to the top of the row.
        p.drawText(x, y + fm.ascent(), model_.row_text(r));
    }
}

void LogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The height decides how many rows fit and with them the maximum, so a following pane has to
    // be moved to the new end.
    update_scroll_range();
    if (follow_) scroll_to_end();
}

void LogView::keyPressEvent(QKeyEvent* event) {
    // Also without an active window, where shortcuts do not fire.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        select_rows(0, model_.rowCount() - 1);
        return;
    }
    const int rows = model_.rowCount();
    // Without a selection, keys count from the top visible row, so Down selects the one after it.
    const int from = current_ < 0 ? first_visible_row() : current_;
    int to = from;
    switch (event->key()) {
        case Qt::Key_Up:
            to = from - 1;
            break;
        case Qt::Key_Down:
            to = from + 1;
            break;
        case Qt::Key_PageUp:
            to = from - rows_in_sight();
            break;
        case Qt::Key_PageDown:
            to = from + rows_in_sight();
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = rows - 1;
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    // std::clamp() needs a lower bound no greater than the upper one, which an empty pane could
    // not give.
    if (rows == 0) return;
    to = std::clamp(to, 0, rows - 1);
    // Shift moves the current end and leaves the anchor, so the selection grows or shrinks from
    // where it began.
    if ((event->modifiers() & Qt::ShiftModifier) && anchor_ >= 0)
        current_ = to;
    else
        anchor_ = current_ = to;
    ensure_visible(to);
    viewport()->update();
}

void LogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int row = row_at(event->position().toPoint().y());
    // A click below the last row leaves the selection as it was.
    if (row < 0) return;
    if ((event->modifiers() & Qt::ShiftModifier) && anchor_ >= 0)
        current_ = row;
    else
        anchor_ = current_ = row;
    viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
    // A set anchor also means there is at least one row, since the selection is cleared when the
    // pane empties; the clamp below relies on that.
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) return;
    const int rows = model_.rowCount();
    const int y = event->position().toPoint().y();
    // Division rounds towards zero, so a y just above the pane would still give the top row. The
    // extra 1 makes it the row before: with height 16, y = -5 gives top - 1, and dragging out of
    // the pane scrolls it.
    const int row =
        std::clamp(first_visible_row() + y / row_height() - (y < 0 ? 1 : 0), 0, rows - 1);
    current_ = row;
    ensure_visible(row);
    viewport()->update();
}

void LogView::mouseReleaseEvent(QMouseEvent* event) {
    // Releases of other buttons are ignored here and so pass on to the parent widget.
    event->setAccepted(event->button() == Qt::LeftButton);
}
