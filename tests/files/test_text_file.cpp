#include "files/text_file.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {

QString error_text_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST(Windows1252, EncodesGermanLettersAndEuro) {
    EXPECT_EQ(to_windows1252(QStringLiteral("ä")), QByteArray("\xE4"));
    EXPECT_EQ(to_windows1252(QStringLiteral("ü")), QByteArray("\xFC"));
    EXPECT_EQ(to_windows1252(QStringLiteral("€")), QByteArray("\x80"));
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
    for (char unused : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        expected[static_cast<unsigned char>(unused)] = '?';
    EXPECT_EQ(to_windows1252(text), expected);
}

class TextFileDir : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

TEST_F(TextFileDir, CreateAndAppendWriteCrLfWithoutMark) {
    const QString file = path("log.csv");
    create_text_file(file, QStringLiteral("Datum;Zeit;€"));
    append_text_line(file, QStringLiteral("ä;ü"));
    EXPECT_EQ(read_file_bytes(file), QByteArray("Datum;Zeit;\x80\r\n\xE4;\xFC\r\n"));
    EXPECT_TRUE(file_exists(file));
    EXPECT_FALSE(file_exists(dir.path()));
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

TEST_F(TextFileDir, FolderWithoutWriteAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const QString locked = path("gesperrt");
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const QString file = locked + QStringLiteral("/a.txt");
    EXPECT_EQ(error_text_of([&] { create_text_file(file, "x"); }),
              QStringLiteral("Dateizugriff verweigert"));
    EXPECT_EQ(error_text_of([&] { append_text_line(file, "x"); }),
              QStringLiteral("Dateizugriff verweigert"));
    EXPECT_FALSE(file_exists(file));
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST(TextFile, FullDiskRaises) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    try {
        append_text_line(QStringLiteral("/dev/full"), QStringLiteral("1;2;3"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.error_number(), ENOSPC);
        EXPECT_EQ(e.message(), QStringLiteral("Disk voll"));
    }
}

// A file size limit makes the write fail after the file was created.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(TextFileDir, FailedWriteLeavesNothingBehind) {
    const QString created = path("neu.txt");
    const QString appended = path("alt.csv");
    create_text_file(appended, QStringLiteral("kopf"));
    const QString long_line(300, u'7');
    QString create_error;
    QString append_error;
    {
        FileSizeLimit limit(100);
        create_error = error_text_of([&] { create_text_file(created, long_line); });
        append_error = error_text_of([&] { append_text_line(appended, long_line); });
    }
    EXPECT_EQ(create_error, QStringLiteral("E/A-Fehler %1").arg(EFBIG));
    EXPECT_EQ(append_error, QStringLiteral("E/A-Fehler %1").arg(EFBIG));
    EXPECT_FALSE(file_exists(created));
    EXPECT_EQ(read_file_bytes(appended), QByteArray("kopf\r\n"));
}

// The file is written beside its name and appears only when complete.
TEST_F(TextFileDir, FailedCreateLeavesNoFileInTheFolder) {
    QString error;
    {
        FileSizeLimit limit(100);
        error = error_text_of([&] { create_text_file(path("neu.txt"), QString(300, u'7')); });
    }
    EXPECT_EQ(error, QStringLiteral("E/A-Fehler %1").arg(EFBIG));
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST_F(TextFileDir, CreateNeverReplaces) {
    const QString file = path("a.txt");
    create_text_file(file, QStringLiteral("eins"));
    EXPECT_THROW(create_text_file(file, QStringLiteral("zwei")), EInOutError);
    EXPECT_EQ(read_file_bytes(file), QByteArray("eins\r\n"));
}

}  // namespace
