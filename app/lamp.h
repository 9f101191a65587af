#pragma once
// A circular lamp painted in its fill colour.

#include <QColor>
#include <QWidget>

class Lamp : public QWidget {
  public:
    explicit Lamp(QWidget* parent = nullptr);
    QColor fill() const { return fill_; }
    void set_fill(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor fill_ = Qt::white;
};
