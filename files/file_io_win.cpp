#include "files/file_io.h"

#include <QDir>
#include <QFileDevice>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <algorithm>
#include <cerrno>
#include <string>

namespace file_io {

namespace {

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

int write_fd(int fd, const QByteArray& bytes) {
    if (write_failure() != 0) return write_failure();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<unsigned>(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        const int n = ::_write(fd, bytes.constData() + done, chunk);
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

}  // namespace

OutFile::OutFile(const QString& path) {
    const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_APPEND;
    if (is_special(path)) {
        open_error_ = kNotRegularFile;
        return;
    }
    fd_ = ::_wopen(native(path).c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd_ < 0) {
        open_error_ = open_failure(errno, path);
    } else if (!is_regular_file()) {
        ::_close(fd_);
        fd_ = -1;
        open_error_ = kNotRegularFile;
    }
}

OutFile::~OutFile() {
    if (fd_ >= 0) ::_close(fd_);
}

qint64 OutFile::size() const {
    return ::_lseeki64(fd_, 0, SEEK_END);
}

void OutFile::cut_to(qint64 size) {
    if (::_chsize_s(fd_, size) != 0) { /* the bytes are reported lost either way */
    }
}

int OutFile::write_all(const QByteArray& bytes) {
    return write_fd(fd_, bytes);
}

bool OutFile::is_regular_file() const {
    struct _stat64 st {};
    return ::_fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

int OutFile::close() {
    const int r = ::_close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
}

bool is_file(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Device names such as NUL, CON or COM1 are no files.
bool is_special(const QString& path) {
    const HANDLE h = ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    return type != FILE_TYPE_DISK;
}

bool name_taken(const QString& path) {
    return ::GetFileAttributesW(native(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void remove_file(const QString& path) {
    ::_wunlink(native(path).c_str());
}

// Qt reaches files through Win32 here, which tells its failures by
// GetLastError, not errno.
int last_error() {
    switch (::GetLastError()) {
        case ERROR_SUCCESS:
            return errno;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        default:
            return EIO;
    }
}

void clear_last_error() {
    ::SetLastError(ERROR_SUCCESS);
    errno = 0;
}

int write_all(QFileDevice& file, const QByteArray& bytes) {
    if (write_failure() != 0) return write_failure();
    clear_last_error();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int err = last_error();
        return err != 0 ? err : EIO;
    }
    return 0;
}

}  // namespace file_io
