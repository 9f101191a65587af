// What only Unix can arrange: a folder without write access, /dev/full and a
// file size limit.
#include "files/text_file.h"
#include "support/qt_print.h"
#include "text_file_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {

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

}  // namespace
