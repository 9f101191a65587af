#pragma once
// The message boxes of the program.

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

// The box that QtDialogs opens: titled with the program's name, its buttons
// in Qt's German; a question starts on "Nein".
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons);
