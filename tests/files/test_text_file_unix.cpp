// What only Unix can arrange: a folder without write access, a FIFO, devices
// and a file size limit.
#include "files/csv_reader.h"
#include "files/frame_trace.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "support/qt_print.h"
#include "text_file_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>
#include <csignal>
#include <functional>
#include <vector>

namespace {

TEST_F(TextFileDir, FolderWithoutWriteAccess) {
    // Permission bits do not stop root, so the calls expected to fail would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const QString locked = path("gesperrt");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Mode 0555 takes away writing but keeps reading and searching, so file_exists can still look
    // inside below.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const QString file = locked + QStringLiteral("/a.txt");
    EXPECT_EQ(error_text_of([&] { create_text_file(file, "x"); }),
              QStringLiteral("Dateizugriff verweigert"));
    EXPECT_EQ(error_text_of([&] { append_text_line(file, "x"); }),
              QStringLiteral("Dateizugriff verweigert"));
    EXPECT_FALSE(file_exists(file));
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

// A FIFO or a device by the name is refused with a message naming it, before
// anything is opened: a FIFO would block the window, a device take the bytes.
TEST_F(TextFileDir, AFifoOrADeviceIsNeitherWrittenNorReadAndNothingBlocks) {
    const QString fifo = path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = path("zero.txt");
    // The link has an ordinary name inside the folder but leads to a device, so the check has to
    // follow links. The message must still name the link, not /dev/zero.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    struct Case {
        const char* name;
        std::function<void(const QString&)> action;
    };
    // The replace action offers no data at all, so its refusal depends on the kind of the target
    // alone.
    const std::vector<Case> cases = {
        {"append", [](const QString& p) { append_text_line(p, QStringLiteral("x")); }},
        {"replace", [](const QString& p) { write_file(p, [](QByteArray&) { return false; }); }},
        {"trace", [](const QString& p) { FrameTrace trace(p); }},
        {"load",
         [](const QString& p) {
             TCSVReader reader(nullptr);
             load_konfig_file(reader, p);
         }},
    };
    for (const Case& c : cases) {
        for (const QString& target : {fifo, link, QStringLiteral("/dev/full")}) {
            SCOPED_TRACE(std::string(c.name) + " " + target.toStdString());
            EXPECT_EQ(error_text_of([&] { c.action(target); }),
                      QStringLiteral("Keine gewöhnliche Datei: ") + target);
        }
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    // A replace that put a new file over the name would have turned the FIFO into a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

// A file size limit makes the write fail after the file was created.
class FileSizeLimit {
  public:
    // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
    // process. With it ignored, a write past the limit fails with EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        // Only the soft limit changes; a lowered hard limit could not be raised again without
        // privileges.
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Undoes the steps in reverse: the limit goes up first, so no write can meet the old signal
    // handler while the limit is still low.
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
    // The messages are kept and compared after the block, because the limit holds for each file
    // the process writes, which includes test output sent to a file.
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
    // The limit leaves room for 94 bytes behind the 6 already there, so a row written in part
    // would show here.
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
