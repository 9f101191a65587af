/*
 * Makes FIFOs through mkfifo, which also fails when the name already exists.
 */
#include "support/special_files.h"

#include <QFile>

#include <sys/stat.h>

bool make_fifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QString null_device() {
    return QStringLiteral("/dev/null");
}
