/*
 * Creates the special files with system calls, on names in the file system's encoding; a name
 * already taken gives false.
 */
#include "support/special_files.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

bool make_fifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool make_device(const QString& path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

QString null_device() {
    return QStringLiteral("/dev/null");
}
