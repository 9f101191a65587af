#pragma once
// Names that are no regular files, for the tests that the program refuses
// them: a FIFO where the system has them, and a device every system has.

#include <QString>

// Creates a FIFO by the name; false where the system has none (Windows).
bool make_fifo(const QString& path);
// Creates a character device node by the name (the null device's numbers);
// false where that needs root and the test is not, or on Windows.
bool make_device(const QString& path);
// A device that takes every byte: /dev/null, or NUL on Windows.
QString null_device();
