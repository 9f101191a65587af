#include "files/file_errors.h"
#include "files/file_io.h"

#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace file_io {

namespace {

int fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

int write_fd(int fd, const QByteArray& bytes) {
    if (write_failure() != 0) return write_failure();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A signal came before any byte was written; the same part is tried again.
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and would loop for ever, so it is reported as a full
        // disk.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

}  // namespace

OutFile::OutFile(const QString& path, bool /*shared: every open is on Unix*/) {
    if (is_special(path)) {
        open_error_ = kNotRegularFile;
        return;
    }
    // Not blocking, in case a FIFO took the name meanwhile (ENXIO without a
    // reader).
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK;
    handle_ = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (handle_ < 0) {
        handle_ = kClosed;
        open_error_ = errno == ENXIO ? kNotRegularFile : open_failure(errno, path);
        return;
    }
    if (!is_regular_file()) {
        ::close(fd(handle_));
        handle_ = kClosed;
        open_error_ = kNotRegularFile;
        return;
    }
    ::fcntl(fd(handle_), F_SETFL, ::fcntl(fd(handle_), F_GETFL) & ~O_NONBLOCK);
}

OutFile::~OutFile() {
    if (is_open()) ::close(fd(handle_));
}

qint64 OutFile::size() const {
    return ::lseek(fd(handle_), 0, SEEK_END);
}

void OutFile::cut_to(qint64 size) {
    if (::ftruncate(fd(handle_), size) != 0) { /* the bytes are reported lost either way */
    }
}

int OutFile::write_all(const QByteArray& bytes) {
    return write_fd(fd(handle_), bytes);
}

bool OutFile::is_regular_file() const {
    struct stat st {};
    return ::fstat(fd(handle_), &st) == 0 && S_ISREG(st.st_mode);
}

int OutFile::close() {
    const int r = ::close(fd(handle_));
    // Cleared even when closing failed, so the destructor does not close the descriptor a second
    // time.
    handle_ = kClosed;
    return r == 0 ? 0 : errno;
}

int OutFile::lock() {
    while (::flock(fd(handle_), LOCK_EX) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

void OutFile::unlock() {
    ::flock(fd(handle_), LOCK_UN);
}

NameKind name_kind(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        return S_ISDIR(st.st_mode)   ? NameKind::Folder
               : S_ISREG(st.st_mode) ? NameKind::RegularFile
                                     : NameKind::Special;
    return ::lstat(name.constData(), &st) == 0 ? NameKind::Dangling : NameKind::Free;
}

bool same_file(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return resolved_name(a) == resolved_name(b);
}

bool is_file(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_special(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
           !S_ISREG(st.st_mode);
}

bool name_taken(const QString& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link without a target still counts as taken.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void remove_file(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

int create_new_file(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int f = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f < 0) return errno == EEXIST ? EEXIST : open_failure(errno, path);
    int err = write_fd(f, bytes);
    if (::close(f) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(name.constData());
    return err;
}

int last_error() {
    return errno;
}

void clear_last_error() {
    errno = 0;
}

int write_all(QFileDevice& file, const QByteArray& bytes) {
    // Writes straight to the descriptor, past the buffer Qt keeps for the file.
    return write_fd(file.handle(), bytes);
}

}  // namespace file_io
