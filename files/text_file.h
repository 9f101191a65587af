#pragma once
// 8-bit text files as the program writes them on every platform:
// Windows-1252, lines ended by CR LF, no byte-order mark. Every failure
// raises EInOutError, and nothing half-written is left behind.

#include "files/file_errors.h"
#include "link/konvert.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

// Characters outside Windows-1252 become '?'.
QByteArray to_windows1252(const QString& text);
QString from_windows1252(const QByteArray& bytes);
// Every character has a byte in Windows-1252.
bool windows1252_holds(const QString& text);

// A date as the CSV files write it: the locale's short date where
// Windows-1252 holds it; otherwise with Latin digits in the same order and
// separators (direction marks left out); otherwise, when the separators cannot be held either, as
// yyyy-MM-dd.
QString csv_date(const QString& shown, const QDate& day);
// A log line that ends in its date and time: "<text><date>: Uhrzeit = <time>".
QString stamped(const QString& text, const Timestamp& when);

bool file_exists(const QString& path);
// "<path>: <why>." for a failure of that file; a text that names the file
// itself is not given it twice.
QString file_failure_text(const QString& path, const EInOutError& e);
// Raises EInOutError naming the path when something other than a regular
// file or a folder has the name (a FIFO, a device); a new name passes.
void refuse_special_file(const QString& path);
// Raises EInOutError unless the name is free or a regular file (a link to
// one included): a FIFO or a device, a folder, a link to nothing.
void refuse_all_but_a_file(const QString& path);

// Creates the file (it must not exist yet) with one line.
void create_text_file(const QString& path, const QString& line);

// Replaces the file with one line, or creates it; as write_file.
void replace_text_file(const QString& path, const QString& line);

// Appends one line, creating the file when it does not exist. A row that
// cannot be written whole is taken back out again. A last line that was
// left without its line end (cut off by another program) is ended first, so
// the row does not join it.
void append_text_line(const QString& path, const QString& line);

// Writes the file whole, replacing what it held, from the pieces that next
// hands out until it returns false. It is written beside and renamed over
// the old one: a failure leaves the old file as it was. Only a regular file
// is replaced.
void write_file(const QString& path, const std::function<bool(QByteArray& piece)>& next);

// The file's first line without its line end, from Windows-1252.
QString read_first_line(const QString& path);

// write_file with the bytes as one piece.
void write_file_bytes(const QString& path, const QByteArray& bytes);

// The whole file as bytes.
QByteArray read_file_bytes(const QString& path);
// At most the first at_most bytes; all of them when it is negative.
QByteArray read_file_bytes(const QString& path, qint64 at_most);

// The file in pieces of at most 1 MiB, handed to take in order; a regular
// file only. Raises EInOutError when it cannot be opened or read.
void read_file_pieces(const QString& path,
                      const std::function<void(const QByteArray& piece)>& take);
