/*
 * Checks the text file functions on two levels. Conversion to and from Windows-1252 is tested on
 * strings in memory, byte by byte. Creating, appending and replacing are tested on real files in
 * the temporary folder of the TextFileDir fixture, and contents are compared as raw bytes, so a
 * wrong line end or encoding shows up. Failures are compared by their German message, which
 * error_text_of takes from the thrown EInOutError.
 */
#include "files/file_errors.h"
#include "files/text_file.h"
#include "support/full_disk.h"
#include "support/qt_print.h"
#include "text_file_fixture.h"

#include <QFile>

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EncodesGermanLettersAndEuro) {
    EXPECT_EQ(to_windows1252(QStringLiteral("ä")), QByteArray("\xE4"));
    EXPECT_EQ(to_windows1252(QStringLiteral("ü")), QByteArray("\xFC"));
    EXPECT_EQ(to_windows1252(QStringLiteral("€")), QByteArray("\x80"));
    // A hex escape takes as many hex digits as follow it, so the separators here also end the
    // escapes: the 5 belongs to the text only because a space stands before it.
    EXPECT_EQ(to_windows1252(QStringLiteral("Ää;ß;€ 5")), QByteArray("\xC4\xE4;\xDF;\x80 5"));
}

TEST(Windows1252, CharactersOutsideBecomeQuestionMarks) {
    EXPECT_EQ(to_windows1252(QStringLiteral("Ω")), QByteArray("?"));
    EXPECT_EQ(to_windows1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    // A character outside the basic plane is two UTF-16 units.
    EXPECT_EQ(to_windows1252(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("??"));
    // The code points of the five unused bytes are not in the code page.
    EXPECT_EQ(to_windows1252(QString(QChar(0x81))), QByteArray("?"));
}

TEST(Windows1252, DecodesEveryByte) {
    EXPECT_EQ(from_windows1252(QByteArray("\xE4\xFC\x80\x9F")), QStringLiteral("äü€Ÿ"));
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = from_windows1252(all);
    ASSERT_EQ(text.size(), 256);
    // Everything but the unused bytes comes back the same.
    QByteArray expected = all;
    // Where char is signed these values are negative, so the index goes through unsigned char:
    // '\x81' selects place 129 instead of -127.
    for (char unused : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        expected[static_cast<unsigned char>(unused)] = '?';
    EXPECT_EQ(to_windows1252(text), expected);
}

TEST_F(TextFileDir, CreateAndAppendWriteCrLfWithoutMark) {
    const QString file = path("log.csv");
    create_text_file(file, QStringLiteral("Datum;Zeit;€"));
    append_text_line(file, QStringLiteral("ä;ü"));
    EXPECT_EQ(read_file_bytes(file), QByteArray("Datum;Zeit;\x80\r\n\xE4;\xFC\r\n"));
    EXPECT_TRUE(file_exists(file));
    EXPECT_FALSE(file_exists(dir.path()));
}

// A row cut off by another program (no CR LF) is ended before the next one,
// so two rows never join into one line.
TEST_F(TextFileDir, AnAppendAfterACutOffRowEndsItFirst) {
    // A lone CR needs only its LF, while a bare LF already counts as a line end and stays as it
    // is. An empty file has no row to end, so no blank line comes first.
    const struct {
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"kopf\r\nNord;5", "kopf\r\nNord;5\r\nneu\r\n"},
        {"kopf\r\nNord;5\r", "kopf\r\nNord;5\r\nneu\r\n"},
        {"kopf\r\nNord;5\r\n", "kopf\r\nNord;5\r\nneu\r\n"},
        {"kopf\n", "kopf\nneu\r\n"},
        {"", "neu\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        QFile f(path("log.csv"));
        // The cases share one name, and without truncation a shorter start would keep the tail of
        // the case before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.before);
        // QFile buffers what it writes; closing puts the bytes in the file before the append looks
        // at its end.
        f.close();
        append_text_line(path("log.csv"), "neu");
        EXPECT_EQ(read_file_bytes(path("log.csv")), c.after);
    }
}

TEST_F(TextFileDir, AppendCreatesAMissingFile) {
    append_text_line(path("neu.csv"), QStringLiteral("1"));
    EXPECT_EQ(read_file_bytes(path("neu.csv")), QByteArray("1\r\n"));
}

TEST_F(TextFileDir, MissingPathNamesTheCause) {
    EXPECT_EQ(error_text_of([&] { create_text_file(path("fehlt/a.txt"), "x"); }),
              QStringLiteral("Pfad nicht gefunden"));
    EXPECT_EQ(error_text_of([&] { append_text_line(path("fehlt/a.txt"), "x"); }),
              QStringLiteral("Pfad nicht gefunden"));
    EXPECT_EQ(error_text_of([&] { read_file_bytes(path("fehlt.txt")); }),
              QStringLiteral("Datei nicht gefunden"));
    // A file where a folder should be.
    create_text_file(path("datei"), "x");
    EXPECT_EQ(error_text_of([&] { create_text_file(path("datei/a.txt"), "x"); }),
              QStringLiteral("Pfad nicht gefunden"));
    EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("fehlt")));
}

TEST_F(TextFileDir, CreateNeverReplaces) {
    const QString file = path("a.txt");
    create_text_file(file, QStringLiteral("eins"));
    EXPECT_THROW(create_text_file(file, QStringLiteral("zwei")), EInOutError);
    EXPECT_EQ(read_file_bytes(file), QByteArray("eins\r\n"));
}

// On a full disk a replaced file keeps what it held, a new one never
// appears, an appended row is not written at all.
TEST_F(TextFileDir, AFullDiskLeavesEveryFileAsItWas) {
    const QString old_file = path("alt.txt");
    create_text_file(old_file, QStringLiteral("alt"));
    const auto replace = [&] {
        // The flag lives in the inner lambda, so each call of replace starts with done = false.
        // The first call back hands over "neu" and the second returns false to end the data.
        write_file(old_file, [done = false](QByteArray& piece) mutable {
            if (done) return false;
            piece = "neu";
            done = true;
            return true;
        });
    };
    {
        const FullDisk full;
        EXPECT_EQ(error_text_of(replace), QStringLiteral("Disk voll"));
        EXPECT_EQ(error_text_of([&] { create_text_file(path("neu.txt"), "x"); }),
                  QStringLiteral("Disk voll"));
        EXPECT_EQ(error_text_of([&] { append_text_line(old_file, "x"); }),
                  QStringLiteral("Disk voll"));
    }
    EXPECT_EQ(read_file_bytes(old_file), QByteArray("alt\r\n"));
    // Hidden files are listed too, so a leftover temporary file would be noticed as well as a
    // half-made neu.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("alt.txt")});
    replace();
    EXPECT_EQ(read_file_bytes(old_file), QByteArray("neu"));
}

}  // namespace
