/*
 * Gives the diagnostics pages the same naming, colours and display of a test's state.
 */
#pragma once
// Small helpers shared by the diagnostics pages.

#include <QColor>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace diag_style {

inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);

// The object name is for lookup in code and style sheets, the accessible name is what a screen
// reader speaks.
inline void name(QWidget* w, const QString& object_name, const QString& accessible_name) {
    w->setObjectName(object_name);
    w->setAccessibleName(accessible_name);
}

// Changes a copy of the palette and sets it back, so the label's other colour roles stay as they
// were.
inline void set_text_colour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Status label, marquee bar and button caption of a running or stopped test.
inline void show_test_state(bool running, QLabel* status, QProgressBar* bar, QPushButton* button,
                            const QString& start_caption, const QString& stop_caption) {
    status->setText(running ? QStringLiteral("aktiv") : QStringLiteral("nicht aktiv"));
    // Renewed with the text, or a screen reader would go on announcing the old state.
    status->setAccessibleName(status->text());
    set_text_colour(status, running ? kLime : kRed);
    if (running) {
        // A range of 0 to 0 makes Qt show a busy bar; the stopped state needs a real range to
        // stand still and empty.
        bar->setRange(0, 0);
    } else {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    button->setText(running ? stop_caption : start_caption);
    button->setAccessibleName(button->text());
}

}  // namespace diag_style
