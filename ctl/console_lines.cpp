/*
 * Writes result lines, messages and a progress line through two callbacks. shown_ keeps the
 * progress text, which out() and err() erase and draw again around their own line.
 */
#include "ctl/console_lines.h"

namespace {

// Back to the start of the line, and the line erased.
const QString kErase = QStringLiteral("\r\x1b[K");

}  // namespace

ConsoleLines::ConsoleLines(Write out, Write err, bool err_is_terminal, bool out_is_terminal)
    : out_(std::move(out)),
      err_(std::move(err)),
      err_terminal_(err_is_terminal),
      out_terminal_(out_is_terminal) {}

void ConsoleLines::out(const QString& line) {
    // Rows sent to a file or pipe cannot collide with the progress line, so it stays untouched
    // then.
    const bool shared = out_terminal_ && !shown_.isEmpty();
    if (shared) err_(kErase);
    out_(line + u'\n');
    if (shared) err_(shown_);
}

void ConsoleLines::err(const QString& line) {
    const QString text = QStringLiteral("zk3ctl: ") + line + u'\n';
    err_(shown_.isEmpty() ? text : kErase + text + shown_);
}

void ConsoleLines::progress(const QString& line) {
    if (!err_terminal_) return;
    err_(kErase + line);
    shown_ = line;
}
