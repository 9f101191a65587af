#pragma once
// A file that cannot be read or written, as the user is told of it: the
// error that the window's error display and zk3ctl show, and its texts.

#include <QString>

#include <stdexcept>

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
