#pragma once
// The file calls that differ between the systems: POSIX on Unix
// (file_io_unix.cpp), the C runtime and Win32 on Windows (file_io_win.cpp).
// Failures are errno values on both, so they get the same German texts.

#include "files/file_errors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QFileDevice;

namespace file_io {

// A file open for appending, created when missing. Only a regular file (or a
// new one) is opened: anything else fails with kNotRegularFile, so a FIFO
// never blocks the program and nothing is written into a device.
class OutFile {
  public:
    // shared: other programs may write it at the same time (on Unix they always may).
    explicit OutFile(const QString& path, bool shared = false);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool is_open() const { return handle_ != kClosed; }
    // Why opening failed (see open_failure).
    int open_error() const { return open_error_; }
    // Appends the bytes whole or not at all: a write that fails half-way is
    // cut back off. 0 or the failure.
    int append_whole(const QByteArray& bytes);
    // 0 or the failure.
    int write_all(const QByteArray& bytes);
    bool is_regular_file() const;
    // An exclusive advisory lock on the whole file, until unlock(). 0 or the failure.
    int lock();
    void unlock();
    // Closing can report a late write failure. 0 or the failure.
    int close();

  private:
    qint64 size() const;  // -1 when unknown
    void cut_to(qint64 size);

    static constexpr std::intptr_t kClosed = -1;
    // A file descriptor on Unix, a HANDLE on Windows.
    std::intptr_t handle_ = kClosed;
    int open_error_ = 0;
};

// Appends the bytes at the end of PATH (created when missing, a regular file
// only) in one write under an exclusive advisory lock (flock on Unix,
// LockFileEx on Windows), so that programs appending to one file at once
// never interleave; a write that fails half-way is cut back off under the
// same lock. The file is never truncated otherwise. 0 or the failure. A
// folder shared over the network may not honour the lock.
int append_locked(const QString& path, const QByteArray& bytes);

// Why opening PATH for writing failed: a missing folder is named as such
// (ENOTDIR), not as a missing file.
int open_failure(int error_number, const QString& path);
// The absolute name with its folder's links resolved.
QString resolved_name(const QString& path);

// What a name stands for, links followed.
enum class NameKind {
    Free,
    RegularFile,
    Folder,
    Special,   // a FIFO, a device, a socket
    Dangling,  // a link to nothing
};
NameKind name_kind(const QString& path);

// Exists and is not a folder.
bool is_file(const QString& path);
// The same file by two names: one file by identity when both exist (links
// and hard links included), otherwise the same name in the same folder.
bool same_file(const QString& a, const QString& b);
// Exists and is something other than a regular file or a folder.
bool is_special(const QString& path);
// Anything by this name, a dangling link included.
bool name_taken(const QString& path);
void remove_file(const QString& path);
// Creates PATH with the bytes only while no file of that name exists, in one
// step with the test: EEXIST when something has the name, however new (a
// link to nothing included). A write that fails takes the file away again.
// 0 or the failure.
int create_new_file(const QString& path, const QByteArray& bytes);

// Why the last failed call of a QFileDevice failed; 0 when it was not told.
int last_error();
void clear_last_error();
// Writes the bytes to a file open through Qt. 0 or the failure.
int write_all(QFileDevice& file, const QByteArray& bytes);

// For tests: while not 0, every write through these helpers fails with this
// error, as on a full disk, without filling one.
void set_write_failure(int error_number);
int write_failure();

}  // namespace file_io
