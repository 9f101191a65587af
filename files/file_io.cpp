#include "files/file_io.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace file_io {

namespace {
int injected_write_failure = 0;
}

void set_write_failure(int error_number) {
    injected_write_failure = error_number;
}

int write_failure() {
    return injected_write_failure;
}

// A name as it stands once its folder's links are resolved.
QString resolved_name(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

int open_failure(int error_number, const QString& path) {
    // No file system holds a name this long; Windows calls it not found.
    if ((error_number == ENOENT || error_number == ENOTDIR) &&
        QFileInfo(path).fileName().size() > 255)
        return ENAMETOOLONG;
    if (error_number == ENOENT && !QFileInfo(path).absoluteDir().exists()) return ENOTDIR;
    return error_number;
}

int OutFile::append_whole(const QByteArray& bytes) {
    const qint64 size_before = size();
    const int err = write_all(bytes);
    // With an unknown size (-1) there is no length to go back to.
    if (err != 0 && size_before >= 0) cut_to(size_before);
    return err;
}

int append_locked(const QString& path, const QByteArray& bytes) {
    OutFile out(path, true);
    if (!out.is_open()) return out.open_error();
    if (const int err = out.lock()) return err;
    const int err = out.append_whole(bytes);
    out.unlock();
    const int closed = out.close();
    return err != 0 ? err : closed;
}

}  // namespace file_io
