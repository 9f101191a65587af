// The history of configurations: its files byte for byte, newest first, the
// limit, and a folder that cannot be written.

#include "files/file_io.h"
#include "files/konfig_file.h"
#include "files/konfig_history.h"
#include "files/text_file.h"
#include "support/full_disk.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

konfig_block_t block_of(int seed) {
    konfig_block_t b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>((seed + 7 * i) % 256);
    return b;
}

QDateTime at(int second) {
    return QDateTime(QDate(2027, 1, 2), QTime(10, 11, 0).addSecs(second));
}

QStringList names(const std::vector<KonfigHistoryEntry>& entries) {
    QStringList out;
    for (const KonfigHistoryEntry& e : entries) out << QFileInfo(e.path).fileName();
    return out;
}

}  // namespace

TEST(KonfigHistory, KeepsEachBlockAsAConfigurationFileNewestFirst) {
    QTemporaryDir dir;
    KonfigHistory history(dir.filePath(QStringLiteral("Verlauf")));
    EXPECT_FALSE(history.keep(block_of(1), false, QStringLiteral("ZK3 V1.07"), at(0)));
    EXPECT_FALSE(history.keep(block_of(2), true, QStringLiteral("ZK3 V1.07"), at(5)));
    EXPECT_FALSE(
        history.keep(block_of(3), true, QStringLiteral("ZK3 V1.07"), at(5)));  // the same second
    EXPECT_FALSE(history.keep(block_of(4), false, QStringLiteral("ZK3/V:2*"), at(9)));

    const std::vector<KonfigHistoryEntry> list = history.list();
    EXPECT_EQ(names(list), (QStringList{"2027-01-02_10-11-09_empfangen_ZK3_V_2_.txt",
                                        "2027-01-02_10-11-05_gesendet_ZK3 V1.07(2).txt",
                                        "2027-01-02_10-11-05_gesendet_ZK3 V1.07.txt",
                                        "2027-01-02_10-11-00_empfangen_ZK3 V1.07.txt"}));
    EXPECT_EQ(list[0].version, QStringLiteral("ZK3_V_2_"));
    EXPECT_FALSE(list[0].sent);
    EXPECT_TRUE(list[1].sent);
    EXPECT_EQ(list[1].version, QStringLiteral("ZK3 V1.07"));
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[3].when, at(0));
    EXPECT_EQ(read_file_bytes(list[2].path), konfig_line(block_of(2)).toLatin1() + "\r\n");
    EXPECT_EQ(read_file_bytes(list[1].path), konfig_line(block_of(3)).toLatin1() + "\r\n");
}

TEST(KonfigHistory, TheOldestGoBeyondTheLimitOthersFilesStay) {
    QTemporaryDir dir;
    KonfigHistory history(dir.path(), 3);
    write_file(dir.filePath(QStringLiteral("notiz.txt")), [done = false](QByteArray& p) mutable {
        p = "eigene Datei\r\n";
        return !std::exchange(done, true);
    });
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(history.keep(block_of(i), i % 2 == 1, {}, at(i)));
    EXPECT_EQ(names(history.list()),
              (QStringList{"2027-01-02_10-11-04_empfangen.txt", "2027-01-02_10-11-03_gesendet.txt",
                           "2027-01-02_10-11-02_empfangen.txt"}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notiz.txt"))));
    EXPECT_EQ(KonfigHistory().limit(), 500);
}

TEST(KonfigHistory, AFolderThatCannotBeWrittenIsToldOnceARun) {
    QTemporaryDir dir;
    // A file where the folder should be.
    const QString blocked = dir.filePath(QStringLiteral("Verlauf"));
    write_file(blocked, [done = false](QByteArray& p) mutable {
        p = "x";
        return !std::exchange(done, true);
    });
    KonfigHistory history(blocked);
    const auto first = history.keep_and_tell(block_of(1), true, {}, at(0));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith(
        QStringLiteral("Der Verlauf der Konfigurationen kann nicht geschrieben werden (%1): ")
            .arg(QDir::toNativeSeparators(blocked))))
        << first->toStdString();
    EXPECT_FALSE(history.keep_and_tell(block_of(2), false, {}, at(1)));

    // A full disk in a good folder: said again after a success in between.
    KonfigHistory good(dir.filePath(QStringLiteral("gut")));
    EXPECT_FALSE(good.keep_and_tell(block_of(1), true, {}, at(0)));
    {
        const FullDisk full;
        EXPECT_TRUE(good.keep_and_tell(block_of(2), true, {}, at(1)));
        EXPECT_FALSE(good.keep_and_tell(block_of(3), true, {}, at(2)));
    }
    EXPECT_FALSE(good.keep_and_tell(block_of(4), true, {}, at(3)));
    EXPECT_EQ(good.list().size(), 2u);  // nothing half-written is left
}
