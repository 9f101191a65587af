#include "files/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five unused bytes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode_char(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing can report a late write failure, so it is checked.
    int close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

  private:
    int fd_;
};

int write_all(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

QByteArray encoded_line(const QString& line) {
    return to_windows1252(line) + "\r\n";
}

// Opening for writing: a missing folder is named as such, not as a missing file.
[[noreturn]] void raise_open_error(int err, const QString& path) {
    if (err == ENOENT && !QFileInfo(path).absoluteDir().exists()) err = ENOTDIR;
    raise_io_error(err);
}

}  // namespace

QByteArray to_windows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) out.append(encode_char(c.unicode()));
    return out;
}

QString from_windows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        const char16_t c = (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] != 0) ? kHigh[u - 0x80] : u;
        out.append(QChar(c));
    }
    return out;
}

bool file_exists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void create_text_file(const QString& path, const QString& line) {
    // Written beside the target and renamed when complete, so that a crash
    // or a full disk never leaves a cut-off file; like O_EXCL, an existing
    // name is refused.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) raise_io_error(EEXIST);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) raise_open_error(errno != 0 ? errno : EIO, path);
    int err = write_all(file.handle(), encoded_line(line));
    if (err != 0) {
        file.cancelWriting();
        raise_io_error(err);
    }
    errno = 0;
    if (!file.commit()) raise_io_error(errno != 0 ? errno : EIO);
}

void append_text_line(const QString& path, const QString& line) {
    const QByteArray name = QFile::encodeName(path);
    Fd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0666));
    if (fd.get() < 0) raise_open_error(errno, path);
    const off_t size_before = ::lseek(fd.get(), 0, SEEK_END);
    int err = write_all(fd.get(), encoded_line(line));
    if (err != 0 && size_before >= 0) {
        if (::ftruncate(fd.get(), size_before) != 0) { /* the row is reported lost either way */
        }
    }
    if (fd.close() != 0 && err == 0) err = errno;
    if (err != 0) raise_io_error(err);
}

void write_file(const QString& path, const std::function<bool(QByteArray& piece)>& next) {
    const QByteArray name = QFile::encodeName(path);
    Fd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (fd.get() < 0) raise_open_error(errno, path);
    int err = 0;
    QByteArray piece;
    while (err == 0 && next(piece)) err = write_all(fd.get(), piece);
    struct stat st {};
    const bool regular = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
    if (fd.close() != 0 && err == 0) err = errno;
    if (err != 0) {
        // Never unlink a device such as /dev/full.
        if (regular) ::unlink(name.constData());
        raise_io_error(err);
    }
}

QByteArray read_file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const int err = errno;
        raise_io_error(err != 0 ? err : EIO);
    }
    return f.readAll();
}
