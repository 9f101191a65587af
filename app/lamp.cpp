/*
 * Paints a centred circle in the current fill colour and repaints only when that colour changes.
 */
#include "app/lamp.h"

#include <QPainter>

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 64);
}

void Lamp::set_fill(const QColor& colour) {
    if (colour == fill_) return;
    fill_ = colour;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill_);
    // Two pixels are left for the outline: a 64 by 100 widget gives d = 62, drawn at (1, 19).
    const int d = std::min(width(), height()) - 2;
    p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
}
