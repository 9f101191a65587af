#pragma once
// Small helpers shared by the diagnostics pages.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace diag_style {

inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);
// Red text readable on the window's grey (6:1).
inline const QColor kDarkRed(176, 0, 0);
// Old values: grey that still reads on the fields' grey (6:1).
inline const QColor kStaleText(89, 89, 89);

inline void name(QWidget* w, const QString& object_name, const QString& accessible_name) {
    w->setObjectName(object_name);
    w->setAccessibleName(accessible_name);
}

inline void set_text_colour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// A field that shows a value and takes none: read-only, black on the
// window's grey (the disabled look would be pale grey on grey).
inline void show_only(QLineEdit* e) {
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    p.setColor(QPalette::Text, Qt::black);
    e->setPalette(p);
}

inline void show_value_stale(QLineEdit* e, bool stale) {
    QPalette p = e->palette();
    p.setColor(QPalette::Text, stale ? kStaleText : QColor(Qt::black));
    e->setPalette(p);
    QFont f = e->font();
    f.setItalic(stale);
    e->setFont(f);
}

// Status label, marquee bar and button caption of a running or stopped test.
inline void show_test_state(bool running, QLabel* status, QProgressBar* bar, QPushButton* button,
                            const QString& start_caption, const QString& stop_caption) {
    status->setText(running ? QStringLiteral("aktiv") : QStringLiteral("nicht aktiv"));
    status->setAccessibleName(status->text());
    // The documented lime and red, on black: 15:1 and 5:1.
    status->setAutoFillBackground(true);
    status->setContentsMargins(4, 1, 4, 1);
    status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    QPalette p = status->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, running ? kLime : kRed);
    status->setPalette(p);
    if (running) {
        bar->setRange(0, 0);
    } else {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    // The caption changes, its Alt letter stays where it stands in both.
    const QString caption = running ? stop_caption : start_caption;
    const QString shown = button->text();
    const qsizetype amp = shown.indexOf(u'&');
    QString text = caption;
    if (amp >= 0 && amp + 1 < shown.size()) {
        const qsizetype at = caption.indexOf(shown[amp + 1], 0, Qt::CaseInsensitive);
        if (at >= 0) text.insert(at, u'&');
    }
    button->setText(text);
    button->setAccessibleName(caption);
}

}  // namespace diag_style
