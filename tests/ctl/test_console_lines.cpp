// zk3ctl's streams on a terminal: the progress line never shares a line
// with a row or a message, and is drawn only where stderr is a terminal.

#include "ctl/console_lines.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// What a terminal shows for the bytes: "\r\x1b[K" erases the line.
QStringList screen(const QString& bytes) {
    // Starts with one empty line, so the last entry is whatever follows the final line break; a
    // screen left tidy ends in "".
    QStringList lines{QString()};
    const QString erase = QStringLiteral("\r\x1b[K");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.mid(i, erase.size()) == erase) {
            lines.last().clear();
            // The sequence has four characters; this skips three and the loop's own ++i the
            // fourth.
            i += erase.size() - 1;
        } else if (bytes[i] == u'\n') {
            lines << QString();
        } else {
            lines.last() += bytes[i];
        }
    }
    return lines;
}

// The callbacks hold a pointer to this object, so it has to outlive the ConsoleLines it hands out
// and stay where it is.
struct Streams {
    QString out;
    QString err;
    QString terminal;  // both in order, as on a shared screen
    ConsoleLines console(bool err_terminal, bool out_terminal) {
        return ConsoleLines(
            [this](const QString& t) {
                out += t;
                terminal += t;
            },
            [this](const QString& t) {
                err += t;
                terminal += t;
            },
            err_terminal, out_terminal);
    }
};

// Puts a row and a message on top of a standing progress line, then changes that line, so both the
// erasing and the redrawing are exercised.
void a_run(ConsoleLines& c) {
    c.progress(QStringLiteral("Laufzeit 00:00:01  Zeilen nicht geschrieben 0"));
    c.out(QStringLiteral("Nord;7"));
    c.err(QStringLiteral("Verbindung unterbrochen"));
    c.progress(QStringLiteral("Laufzeit 00:00:02  Zeilen nicht geschrieben 0"));
    c.out(QStringLiteral("Ost;8"));
    // An empty text takes the progress line away, so the row after it needs no erasing and brings
    // nothing back.
    c.progress(QString());
    c.out(QStringLiteral("Laufzeit: 00:00:02"));
}

}  // namespace

TEST(ConsoleLines, OnOneTerminalTheProgressLineNeverRunsIntoARow) {
    Streams s;
    ConsoleLines c = s.console(true, true);
    a_run(c);
    EXPECT_EQ(screen(s.terminal), QStringList({"Nord;7", "zk3ctl: Verbindung unterbrochen", "Ost;8",
                                               "Laufzeit: 00:00:02", ""}));
    EXPECT_EQ(s.out, "Nord;7\nOst;8\nLaufzeit: 00:00:02\n");
    // A row costs two writes here, an erase before it and the old progress text after it. A
    // message goes to this same stream, so erase, message and redraw arrive in one run of text.
    // The final erase belongs to the empty progress text.
    EXPECT_EQ(s.err,
              "\r\x1b[KLaufzeit 00:00:01  Zeilen nicht geschrieben 0"
              "\r\x1b[K"
              "Laufzeit 00:00:01  Zeilen nicht geschrieben 0"
              "\r\x1b[Kzk3ctl: Verbindung unterbrochen\nLaufzeit 00:00:01  Zeilen nicht "
              "geschrieben 0"
              "\r\x1b[KLaufzeit 00:00:02  Zeilen nicht geschrieben 0"
              "\r\x1b[K"
              "Laufzeit 00:00:02  Zeilen nicht geschrieben 0"
              "\r\x1b[K");
}

TEST(ConsoleLines, TheProgressLineIsDrawnOnlyWhereStandardErrorIsATerminal) {
    const struct {
        bool err_terminal;
        bool out_terminal;
        const char* err;
    } cases[] = {
        // Rows into a file or a pipe: the progress line stays where it is.
        {true, false,
         "\r\x1b[KLaufzeit 00:00:01  Zeilen nicht geschrieben 0"
         "\r\x1b[Kzk3ctl: Verbindung unterbrochen\nLaufzeit 00:00:01  Zeilen nicht geschrieben 0"
         "\r\x1b[KLaufzeit 00:00:02  Zeilen nicht geschrieben 0\r\x1b[K"},
        {false, true, "zk3ctl: Verbindung unterbrochen\n"},
        {false, false, "zk3ctl: Verbindung unterbrochen\n"},
    };
    for (const auto& c : cases) {
        // Reads as two digits: 10 is standard error alone on a terminal, 1 standard output alone.
        SCOPED_TRACE(c.err_terminal * 10 + c.out_terminal);
        Streams s;
        ConsoleLines console = s.console(c.err_terminal, c.out_terminal);
        EXPECT_EQ(console.draws_progress(), c.err_terminal);
        a_run(console);
        // The rows are the same in each case; erase sequences must not get into a file or pipe.
        EXPECT_EQ(s.out, "Nord;7\nOst;8\nLaufzeit: 00:00:02\n");
        EXPECT_EQ(s.err, QString::fromUtf8(c.err));
    }
}
