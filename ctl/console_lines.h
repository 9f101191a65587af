#pragma once
// zk3ctl's two streams: result lines on standard output, messages on standard
// error, and the progress line, redrawn on standard error while that is a
// terminal. A line on either stream takes the progress line away first and
// draws it again below, so that it never runs into a row.

#include <QString>

#include <functional>

class ConsoleLines {
  public:
    using Write = std::function<void(const QString&)>;
    ConsoleLines(Write out, Write err, bool err_is_terminal, bool out_is_terminal);

    void out(const QString& line);
    // Prefixed "zk3ctl: ".
    void err(const QString& line);
    // Drawn only on a terminal; an empty line takes it away.
    void progress(const QString& line);
    bool draws_progress() const { return err_terminal_; }

  private:
    Write out_;
    Write err_;
    bool err_terminal_;
    bool out_terminal_;
    QString shown_;  // the progress line on screen
};
