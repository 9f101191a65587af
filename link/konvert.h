#pragma once
// Small conversions and the two kinds of error that reach the user through
// the window's error display: a text that is not a whole number, and a file
// that cannot be read or written.

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>

// A text that does not convert to a whole number.
class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(const QString& text);
    QString message() const { return message_; }

  private:
    QString message_;
};

// A file that cannot be opened, created, read or written.
class EInOutError : public std::runtime_error {
  public:
    EInOutError(int error_number, const QString& message);
    int error_number() const { return error_number_; }
    QString message() const { return message_; }

  private:
    int error_number_;
    QString message_;
};

// Not an errno value: the name is a folder's sibling that is no regular
// file (a FIFO, a device), which the program neither reads nor writes.
inline constexpr int kNotRegularFile = 0x10001;
// Not an errno value: something that is no file stands at the name, such as
// a link to nothing.
inline constexpr int kNotAFileThere = 0x10002;

// The German text for an errno value: the common causes by name, the rest
// as "E/A-Fehler <n>".
QString io_error_text(int error_number);
[[noreturn]] void raise_io_error(int error_number);
// As raise_io_error; a file that is no regular file is named in the text.
[[noreturn]] void raise_file_error(int error_number, const QString& path);

// Decimal text to a signed 32-bit number: optional leading blanks, an optional
// sign, then digits only. Anything else throws EConvertError.
int StrToInt(const QString& text);

// Two upper-case hexadecimal digits of the low byte.
QString hex2(int value);

// Date and time as the logs and CSV rows write them.
struct Timestamp {
    QString date;  // the system's short date format
    QString time;  // "hh:mm:ss"
    QDate day{};   // the same day, for ISO 8601 where no locale's form will do
};
using Clock = std::function<Timestamp()>;
Timestamp system_now();
// A log line that ends in its date and time: "<text><date>: Uhrzeit = <time>".
QString stamped(const QString& text, const Timestamp& when);
