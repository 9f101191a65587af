/*
 * Reads and writes text files in Windows-1252 with CR LF line ends, and reports failures as
 * EInOutError. Whole files go through write_file, which fills a temporary file and renames it over
 * the target; create_text_file, replace_text_file and write_file_bytes all end there.
 * append_text_line instead adds to the file in place. Error numbers come from a last-error value
 * shared by the file calls, so it is cleared before an operation and read right after it fails.
 */
#include "files/text_file.h"

#include "files/file_errors.h"
#include "files/file_io.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

QByteArray encoded_line(const QString& line) {
    return to_windows1252(line) + "\r\n";
}

int last_failure() {
    const int err = file_io::last_error();
    // A failure must never be reported as 0, which callers take for success.
    return err != 0 ? err : EIO;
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
        // One of the five unused bytes, such as 0x81, keeps its value as the code point.
        const char16_t c = (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] != 0) ? kHigh[u - 0x80] : u;
        out.append(QChar(c));
    }
    return out;
}

bool windows1252_holds(const QString& text) {
    for (QChar c : text)
        if (c != u'?' && encode_char(c.unicode()) == '?') return false;
    return true;
}

// Tries three forms in turn: the date as shown, then with digits of other scripts turned into 0 to
// 9, then yyyy-MM-dd. Without a valid day the second form is returned even if it still holds
// characters the encoding lacks.
QString csv_date(const QString& shown, const QDate& day) {
    if (windows1252_holds(shown)) return shown;
    // Direction marks are no separators: they only order the text on screen.
    QString latin;
    for (QChar c : shown) {
        if (c.category() == QChar::Other_Format) continue;
        latin += c.isDigit() ? QChar(u'0' + c.digitValue()) : c;
    }
    if (windows1252_holds(latin) || !day.isValid()) return latin;
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString stamped(const QString& text, const Timestamp& when) {
    return text + when.date + QStringLiteral(": Uhrzeit = ") + when.time;
}

bool file_exists(const QString& path) {
    return file_io::is_file(path);
}

QString file_failure_text(const QString& path, const EInOutError& e) {
    // Some messages already end in the path; it is put in front only when it is not there yet.
    const QString message = e.message().endsWith(QDir::toNativeSeparators(path))
                                ? e.message()
                                : path + QStringLiteral(": ") + e.message();
    return message + u'.';
}

void refuse_special_file(const QString& path) {
    if (file_io::is_special(path)) raise_file_error(kNotRegularFile, path);
}

void refuse_all_but_a_file(const QString& path) {
    switch (file_io::name_kind(path)) {
        case file_io::NameKind::Special:
            raise_file_error(kNotRegularFile, path);
        case file_io::NameKind::Folder:
            raise_io_error(EISDIR);
        case file_io::NameKind::Dangling:
            raise_io_error(kNotAFileThere);
        case file_io::NameKind::Free:
        case file_io::NameKind::RegularFile:
            return;
    }
}

void create_text_file(const QString& path, const QString& line) {
    // Like O_EXCL, an existing name is refused, and said for what it is.
    refuse_all_but_a_file(path);
    if (file_io::name_taken(path)) raise_io_error(EEXIST);
    replace_text_file(path, line);
}

void replace_text_file(const QString& path, const QString& line) {
    write_file_bytes(path, encoded_line(line));
}

namespace {

// What ends the file's last line before a row can follow it.
QByteArray line_end_missing(const QString& path) {
    // A file ending in "a;b" needs CR LF first, one ending in CR only the LF. An empty file, or
    // one that cannot be read, gets nothing.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0 || !f.seek(f.size() - 1)) return {};
    const QByteArray last = f.read(1);
    if (last == "\n") return {};
    return last == "\r" ? QByteArray("\n") : QByteArray("\r\n");
}

}  // namespace

void append_text_line(const QString& path, const QString& line) {
    file_io::OutFile file(path);
    if (!file.is_open()) raise_file_error(file.open_error(), path);
    // The missing line end and the new row are handed over as one piece, so they are not two
    // separate appends.
    int err = file.append_whole(line_end_missing(path) + encoded_line(line));
    const int close_err = file.close();
    // Closing can fail as well, but the error of the write came first and is the one reported.
    if (err == 0) err = close_err;
    if (err != 0) raise_io_error(err);
}

void write_file(const QString& path, const std::function<bool(QByteArray& piece)>& next) {
    // Written beside the target and renamed over it when complete, so a crash
    // or a full disk leaves the old file as it was and no cut-off one.
    // QSaveFile writes through a link, so the link stays and its file is replaced.
    refuse_all_but_a_file(path);
    QSaveFile file(path);
    file_io::clear_last_error();
    if (!file.open(QIODevice::WriteOnly))
        raise_io_error(file_io::open_failure(last_failure(), path));
    // next fills piece and returns false when there is no more; after a failed write it is not
    // called again.
    int err = 0;
    QByteArray piece;
    while (err == 0 && next(piece)) err = file_io::write_all(file, piece);
    if (err != 0) {
        file.cancelWriting();
        raise_io_error(err);
    }
    // Data still buffered may fail only here, at the final flush or rename, so commit is checked
    // like a write.
    file_io::clear_last_error();
    if (!file.commit()) raise_io_error(last_failure());
}

QString read_first_line(const QString& path) {
    // Bounds what is read from a file without line breaks; a longer first line is cut at 64 KiB.
    constexpr qint64 kLongest = qint64{64} * 1024;
    const QByteArray head = read_file_bytes(path, kLongest);
    const qsizetype end = head.indexOf('\n');
    QByteArray line = end < 0 ? head : head.left(end);
    if (line.endsWith('\r')) line.chop(1);
    return from_windows1252(line);
}

void write_file_bytes(const QString& path, const QByteArray& bytes) {
    bool given = false;
    // Hands over the bytes on the first call and ends the loop on the second.
    write_file(path, [&](QByteArray& piece) {
        if (given) return false;
        piece = bytes;
        given = true;
        return true;
    });
}

QByteArray read_file_bytes(const QString& path) {
    return read_file_bytes(path, -1);
}

QByteArray read_file_bytes(const QString& path, qint64 at_most) {
    if (file_io::name_kind(path) == file_io::NameKind::Folder) raise_io_error(EISDIR);
    QFile f(path);
    file_io::clear_last_error();
    if (!f.open(QIODevice::ReadOnly)) raise_io_error(file_io::open_failure(last_failure(), path));
    // A negative limit means the whole file.
    return at_most < 0 ? f.readAll() : f.read(at_most);
}

void read_file_pieces(const QString& path, const std::function<void(const QByteArray&)>& take) {
    refuse_special_file(path);
    if (QFileInfo(path).isDir()) raise_io_error(EISDIR);
    QFile f(path);
    file_io::clear_last_error();
    if (!f.open(QIODevice::ReadOnly)) raise_io_error(file_io::open_failure(last_failure(), path));
    constexpr qint64 kPiece = 1 << 20;
    for (;;) {
        const QByteArray piece = f.read(kPiece);
        // An empty piece means either the end of the file or a failed read; only the file's error
        // state tells them apart. Pieces are cut at 1 MiB wherever that falls, so take must cope
        // with a line split across two.
        if (piece.isEmpty()) {
            if (f.error() != QFileDevice::NoError) raise_io_error(last_failure());
            return;
        }
        take(piece);
    }
}
