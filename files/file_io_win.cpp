#include "files/file_errors.h"
#include "files/file_io.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace file_io {

namespace {

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE win_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

OutFile::OutFile(const QString& path, bool shared) {
    if (is_special(path)) {
        open_error_ = kNotRegularFile;
        return;
    }
    const DWORD share = shared ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    const HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        open_error_ = open_failure(last_error(), path);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    if (!is_regular_file()) {
        ::CloseHandle(h);
        handle_ = kClosed;
        open_error_ = kNotRegularFile;
    }
}

OutFile::~OutFile() {
    if (is_open()) ::CloseHandle(win_handle(handle_));
}

qint64 OutFile::size() const {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(win_handle(handle_), &size) ? size.QuadPart : -1;
}

void OutFile::cut_to(qint64 size) {
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile cuts at the current position, so the pointer has to be moved first.
    if (::SetFilePointerEx(win_handle(handle_), at, nullptr, FILE_BEGIN))
        ::SetEndOfFile(win_handle(handle_));  // the bytes are reported lost either way
}

// Appended at the end, as the Unix side's O_APPEND does.
int OutFile::write_all(const QByteArray& bytes) {
    if (write_failure() != 0) return write_failure();
    const HANDLE h = win_handle(handle_);
    // Done on each call, because a freshly opened handle stands at the start and would overwrite
    // the old content.
    if (!::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END)) return last_error();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit length, so large data goes out in parts of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(h, bytes.constData() + done, chunk, &written, nullptr))
            return last_error();
        // Success without progress would repeat for ever.
        if (written == 0) return ENOSPC;
        done += written;
    }
    return 0;
}

bool OutFile::is_regular_file() const {
    return ::GetFileType(win_handle(handle_)) == FILE_TYPE_DISK;
}

int OutFile::close() {
    const bool closed = ::CloseHandle(win_handle(handle_));
    handle_ = kClosed;
    return closed ? 0 : last_error();
}

int OutFile::lock() {
    OVERLAPPED whole{};
    return ::LockFileEx(win_handle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)
               ? 0
               : last_error();
}

void OutFile::unlock() {
    OVERLAPPED whole{};
    ::UnlockFileEx(win_handle(handle_), 0, MAXDWORD, MAXDWORD, &whole);
}

bool same_file(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca.compare(cb, Qt::CaseInsensitive) == 0;
    return resolved_name(a).compare(resolved_name(b), Qt::CaseInsensitive) == 0;
}

bool is_file(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Device names such as NUL, CON or COM1 are no files.
bool is_special(const QString& path) {
    // Access 0 only asks about the object, without reading or writing. The backup flag is needed
    // to open folders, which then count as disk files and so as not special. A name that cannot be
    // opened gives false.
    const HANDLE h = ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    return type != FILE_TYPE_DISK;
}

NameKind name_kind(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return NameKind::Free;
    if (is_special(path)) return NameKind::Special;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NameKind::Folder;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const HANDLE h = ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return NameKind::Dangling;
        ::CloseHandle(h);
    }
    return NameKind::RegularFile;
}

bool name_taken(const QString& path) {
    return ::GetFileAttributesW(native(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void remove_file(const QString& path) {
    ::DeleteFileW(native(path).c_str());
}

// CREATE_NEW fails when anything has the name, as O_EXCL does.
int create_new_file(const QString& path, const QByteArray& bytes) {
    const HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const int err = last_error();
        return err == EEXIST ? EEXIST : open_failure(err, path);
    }
    int err = write_failure();
    qsizetype done = 0;
    while (err == 0 && done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(h, bytes.constData() + done, chunk, &written, nullptr))
            err = last_error();
        else if (written == 0)
            err = ENOSPC;
        done += written;
    }
    if (!::CloseHandle(h) && err == 0) err = last_error();
    if (err != 0) ::DeleteFileW(native(path).c_str());
    return err;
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
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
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
    // Without this an old code could be taken for the reason of this failure.
    clear_last_error();
    // write() may only fill Qt's buffer; flush() brings out a failure such as a full disk while it
    // can still be reported.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int err = last_error();
        // A failure that left no code must not be returned as 0, which means success.
        return err != 0 ? err : EIO;
    }
    return 0;
}

}  // namespace file_io
