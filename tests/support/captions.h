#pragma once
// What a button shows: its text without the '&' of its Alt letter.

#include <QAbstractButton>
#include <QString>

inline QString shown_caption(const QAbstractButton* button) {
    return QString(button->text()).remove(u'&');
}
