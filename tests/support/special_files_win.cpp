/*
 * Creates nothing: both make functions return false for every name.
 */
#include "support/special_files.h"

bool make_fifo(const QString&) {
    return false;
}

bool make_device(const QString&) {
    return false;
}

QString null_device() {
    return QStringLiteral("NUL");
}
