// Lines appended to one file by many writers at once: each whole, none lost.

#include "files/file_errors.h"
#include "files/file_io.h"
#include "files/text_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <thread>
#include <vector>

namespace {

// Long enough that a write cut in two or interleaved would show.
QByteArray line_of(int writer, int n) {
    // The line starts with its own writer and number, so a reader can rebuild the whole line from
    // its first two parts.
    QByteArray line = QByteArray::number(writer) + ':' + QByteArray::number(n) + ':';
    line += QByteArray(40000 + (writer * 7 + n) % 100, static_cast<char>('a' + writer % 26));
    return line + '\n';
}

}  // namespace

TEST(AppendLocked, ManyWritersAtOnceLeaveEveryLineWholeAndNoneLost) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ergebnisse.jsonl"));
    constexpr int kWriters = 8;
    constexpr int kLines = 60;
    std::vector<std::thread> writers;
    // Sized before the threads start, and each thread touches only its own element, so the
    // counters need no lock.
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int n = 0; n < kLines; ++n)
                if (file_io::append_locked(file, line_of(w, n)) != 0) ++failures[w];
        });
    // The file may be read only after all writers have ended.
    for (std::thread& t : writers) t.join();
    for (const int f : failures) EXPECT_EQ(f, 0);

    const QList<QByteArray> lines = read_file_bytes(file).split('\n');
    // The break after the last line leaves an empty piece behind, so 480 lines split into 481
    // parts.
    ASSERT_EQ(lines.size(), kWriters * kLines + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    std::set<std::pair<int, int>> seen;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(':');
        // Stops here on a damaged line, before the parts are used by index.
        ASSERT_EQ(parts.size(), 3) << "line " << i;
        const int w = parts[0].toInt();
        const int n = parts[1].toInt();
        EXPECT_EQ(lines[i] + '\n', line_of(w, n)) << "line " << i;
        seen.insert({w, n});
    }
    // A line written twice would be held once in the set, so 480 entries mean that each pair of
    // writer and number is there.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kLines));
}

TEST(AppendLocked, AFailedWriteLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ergebnisse.jsonl"));
    ASSERT_EQ(file_io::append_locked(file, "erste\n"), 0);
    // Makes the next write fail as on a full disk; the same error number must come back to the
    // caller.
    file_io::set_write_failure(ENOSPC);
    EXPECT_EQ(file_io::append_locked(file, "zweite\n"), ENOSPC);
    file_io::set_write_failure(0);
    EXPECT_EQ(read_file_bytes(file), "erste\n");
    // The next append must follow directly on the first line, with nothing of the failed one
    // between them.
    ASSERT_EQ(file_io::append_locked(file, "dritte\n"), 0);
    EXPECT_EQ(read_file_bytes(file), "erste\ndritte\n");
}

TEST(AppendLocked, OnlyARegularFileIsAppendedTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    // Any error will do for a folder; only success would be wrong.
    EXPECT_NE(file_io::append_locked(dir.filePath(QStringLiteral("ordner")), "x\n"), 0);
    // A missing parent folder is reported as ENOTDIR, not as ENOENT.
    EXPECT_EQ(file_io::append_locked(dir.filePath(QStringLiteral("fehlt/x.jsonl")), "x\n"),
              ENOTDIR);
}
