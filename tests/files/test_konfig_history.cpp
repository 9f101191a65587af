// The history of configurations: its files and notes byte for byte, newest
// first in the order written, the limit, writers at once, entries that cannot
// be read, and a folder that cannot be written.

#include "files/file_io.h"
#include "files/konfig_file.h"
#include "files/konfig_history.h"
#include "files/text_file.h"
#include "support/full_disk.h"
#include "support/qt_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Gives a block that can be told apart by its seed. Seed 3 gives 3, 10, 17 and so on up to 255 at
// position 36, then 6 at position 37, so each value fits a byte.
konfig_block_t block_of(int seed) {
    konfig_block_t b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>((seed + 7 * i) % 256);
    return b;
}

// Local time on a fixed day, so the file names are known beforehand; at(70) is 10:12:10.
QDateTime at(int second) {
    return QDateTime(QDate(2027, 1, 2), QTime(10, 11, 0).addSecs(second));
}

QStringList names(const std::vector<KonfigHistoryEntry>& entries) {
    QStringList out;
    for (const KonfigHistoryEntry& e : entries) out << QFileInfo(e.path).fileName();
    return out;
}

// A fixture's file, written plainly (the program's writes wait for the disk).
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Started as a child of the race below: "<folder>;<writes>;<seed>" writes that
// many entries, all in one second, and ends the process before any test runs.
const bool history_writer_child = [] {
    // This runs during static initialisation. In an ordinary run the variable is not set and the
    // result is just false; in a child std::exit ends the process here, so GoogleTest never gets
    // to run there.
    const QString job = qEnvironmentVariable("ZK3_HISTORY_WRITER");
    if (job.isEmpty()) return false;
    const QStringList parts = job.split(u';');
    KonfigHistory history(parts.value(0));
    // keep gives back a message when it fails and nothing when it succeeds, so a filled result
    // counts as 1.
    int failures = 0;
    for (int i = 0; i < parts.value(1).toInt(); ++i)
        failures +=
            history.keep(block_of(parts.value(2).toInt() + i), i % 2 == 0, {}, at(0)) ? 1 : 0;
    std::exit(failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
}();

}  // namespace

TEST(KonfigHistory, KeepsEachBlockAsAConfigurationFileNewestFirst) {
    QTemporaryDir dir;
    // The folder Verlauf is not there yet; the first keep has to create it.
    KonfigHistory history(dir.filePath(QStringLiteral("Verlauf")));
    EXPECT_FALSE(history.keep(block_of(1), false, QStringLiteral("ZK3 V1.07"), at(0)));
    EXPECT_FALSE(history.keep(block_of(2), true, QStringLiteral("ZK3 V1.07"), at(5)));
    EXPECT_FALSE(
        history.keep(block_of(3), true, QStringLiteral("ZK3 V1.07"), at(5)));  // the same second
    // Characters that cannot stand in a file name everywhere become underscores: ZK3/V:2* turns
    // into ZK3_V_2_. The entry listed below shows this changed form as its version, not the text
    // passed in.
    EXPECT_FALSE(history.keep(block_of(4), false, QStringLiteral("ZK3/V:2*"), at(9)));

    const std::vector<KonfigHistoryEntry> list = history.list();
    // Within one second the later entry comes first as well: the one with (2) stands above the one
    // without a number.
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
    // write_file asks the function for data until it returns false. It fills p each time but
    // answers true only at first, because std::exchange returns the old value of done while
    // setting it to true.
    write_file(dir.filePath(QStringLiteral("notiz.txt")), [done = false](QByteArray& p) mutable {
        p = "eigene Datei\r\n";
        return !std::exchange(done, true);
    });
    // Five entries with a limit of 3: those of seconds 0 and 1 go, 2 to 4 stay. The file notiz.txt
    // does not count towards the limit.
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
    // This write fails for the same reason, but the failure was told already, so nothing comes
    // back. An empty result from keep_and_tell is therefore no proof that the entry was kept.
    EXPECT_FALSE(history.keep_and_tell(block_of(2), false, {}, at(1)));

    // A full disk in a good folder: said again after a success in between.
    KonfigHistory good(dir.filePath(QStringLiteral("gut")));
    EXPECT_FALSE(good.keep_and_tell(block_of(1), true, {}, at(0)));
    {
        const FullDisk full;
        // The success just before makes this failure count as new, so it is told; the next one in
        // the row is not.
        EXPECT_TRUE(good.keep_and_tell(block_of(2), true, {}, at(1)));
        EXPECT_FALSE(good.keep_and_tell(block_of(3), true, {}, at(2)));
    }
    EXPECT_FALSE(good.keep_and_tell(block_of(4), true, {}, at(3)));
    // Blocks 1 and 4 are kept; the two written to the full disk are not.
    EXPECT_EQ(good.list().size(), 2u);  // nothing half-written is left
}

// A clock that went back: 500 entries named years ahead, written before the
// new one or by a version that kept no notes. The one written now stays, and
// the oldest in the order written goes.
TEST(KonfigHistory, PruningNeverTakesTheEntryJustWrittenWhateverTheNamesSay) {
    for (const bool noted : {false, true}) {
        SCOPED_TRACE(noted ? "noted" : "without notes");
        QTemporaryDir dir;
        const QDateTime future(QDate(2031, 5, 1), QTime(8, 0));
        for (int i = 0; i < 500; ++i) {
            // Entry i is named i seconds before the newest, which makes i = 499 the oldest by
            // name.
            const QString path =
                dir.filePath(KonfigHistory::file_name(false, {}, future.addSecs(-i)));
            put(path, konfig_line(block_of(i)).toLatin1() + "\r\n");
            // The sequence agrees with the names: 500 for i = 0 down to 1 for i = 499.
            if (noted)
                put(KonfigHistory::note_path(path),
                    KonfigHistory::note_bytes({static_cast<std::uint64_t>(500 - i), {}, {}, {}}));
        }
        KonfigHistory history(dir.path());
        // Named in 2027, this entry sorts behind all 500 others by name. With 501 entries and a
        // limit of 500 one has to go, and pruning by name would take the very entry just written.
        ASSERT_FALSE(history.keep(block_of(999), true, QStringLiteral("ZK3 V1.07"), at(0)));
        const std::vector<KonfigHistoryEntry> list = history.list();
        ASSERT_EQ(list.size(), 500u);
        EXPECT_EQ(QFileInfo(list.front().path).fileName(),
                  "2027-01-02_10-11-00_gesendet_ZK3 V1.07.txt");
        // The new number is one above the highest noted, 500 + 1. Without any notes it starts at
        // 1, and an entry with a number counts as newer than those without.
        EXPECT_EQ(list.front().note.sequence, noted ? 501u : 1u);
        EXPECT_EQ(read_file_bytes(list.front().path),
                  konfig_line(block_of(999)).toLatin1() + "\r\n");
        // The oldest written is the one named last of all (i = 499), however
        // far ahead its name is.
        const QString oldest =
            dir.filePath(KonfigHistory::file_name(false, {}, future.addSecs(-499)));
        EXPECT_FALSE(QFileInfo::exists(oldest));
        EXPECT_FALSE(QFileInfo::exists(KonfigHistory::note_path(oldest)));
        // The second oldest is still there, so pruning stopped after one entry.
        EXPECT_TRUE(QFileInfo::exists(
            dir.filePath(KonfigHistory::file_name(false, {}, future.addSecs(-498)))));
    }
}

TEST(KonfigHistory, TheNoteBesideAnEntryByteForByte) {
    QTemporaryDir dir;
    KonfigHistory history(dir.path());
    // The sequence passed here is 0; keep puts in a number of its own, which is why the note below
    // holds 1.
    const KonfigHistoryNote note{0, QStringLiteral("Rathaus Süd\nMarktplatz 1"),
                                 QStringLiteral("SN-4711"),
                                 QDir(dir.path()).filePath(QStringLiteral("anlage.txt"))};
    ASSERT_FALSE(history.keep(block_of(1), true, QStringLiteral("ZK3 V1.07"), at(0), note));
    ASSERT_FALSE(history.keep(block_of(2), false, {}, at(1)));
    const std::vector<KonfigHistoryEntry> list = history.list();
    ASSERT_EQ(list.size(), 2u);
    // The entry itself is the configuration file as it always was.
    EXPECT_EQ(read_file_bytes(list[1].path), konfig_line(block_of(1)).toLatin1() + "\r\n");
    // The keys are in alphabetical order, a line break in a value is escaped, and so are the
    // backslashes of a Windows path. The literal is split after \xbc because the d that follows
    // would otherwise be read as part of the hex escape.
    EXPECT_EQ(read_file_bytes(list[1].path + ".json"),
              "{\n"
              "    \"konfig_file\": \"" +
                  QDir::toNativeSeparators(note.konfig_file).toUtf8().replace("\\", "\\\\") +
                  "\",\n"
                  "    \"sequence\": 1,\n"
                  "    \"site\": \"Rathaus S\xc3\xbc"
                  "d\\nMarktplatz 1\",\n"
                  "    \"unit\": \"SN-4711\"\n"
                  "}\n");
    // Empty fields are left out of the note, so here only the sequence remains.
    EXPECT_EQ(read_file_bytes(list[0].path + ".json"), "{\n    \"sequence\": 2\n}\n");
    EXPECT_EQ(list[1].note.site, note.site);
    EXPECT_EQ(list[1].note.unit, note.unit);
    EXPECT_EQ(list[1].note.konfig_file, QDir::toNativeSeparators(note.konfig_file));
    EXPECT_EQ(list[0].note.sequence, 2u);
    EXPECT_TRUE(list[0].note.site.isEmpty());
}

// Another program takes the free name between the look and the write: the
// entry goes under the next number, and the other file stays as it was.
TEST(KonfigHistory, ANameTakenInTheMeantimeIsPassedOverNeverWrittenOver) {
    QTemporaryDir dir;
    KonfigHistory history(dir.path());
    int taken = 0;
    // Called with the candidate path just before it is created. It takes the first two names away,
    // so the entry must end up under the third. The plain name counts as the first, which is why
    // numbering begins at (2).
    history.before_create = [&](const QString& path) {
        if (taken++ < 2) put(path, "fremd\r\n");
    };
    ASSERT_FALSE(history.keep(block_of(1), false, {}, at(0)));
    EXPECT_EQ(read_file_bytes(dir.filePath("2027-01-02_10-11-00_empfangen.txt")), "fremd\r\n");
    EXPECT_EQ(read_file_bytes(dir.filePath("2027-01-02_10-11-00_empfangen(2).txt")), "fremd\r\n");
    EXPECT_EQ(read_file_bytes(dir.filePath("2027-01-02_10-11-00_empfangen(3).txt")),
              konfig_line(block_of(1)).toLatin1() + "\r\n");
}

// Two programs writing 6 entries each in the same second keep all 12, each
// with a place of its own in the order.
TEST(KonfigHistory, TwoWritersAtOnceKeepEveryEntry) {
    std::unique_ptr<QCoreApplication> app;
    // QCoreApplication keeps references to argc and argv, so they are static and outlive it. The
    // object is made only if none exists yet, since a program may have just one, and
    // applicationFilePath needs it.
    static int argc = 1;
    static char name[] = "files_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    QTemporaryDir dir;
    QProcess writers[2];
    for (int w = 0; w < 2; ++w) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The second writer's seeds start at 100, so blocks 0 to 5 and 100 to 105 all differ, and
        // twelve distinct contents prove that none was written over.
        env.insert(QStringLiteral("ZK3_HISTORY_WRITER"),
                   QStringLiteral("%1;6;%2").arg(dir.path()).arg(w * 100));
        writers[w].setProcessEnvironment(env);
        // Starts this same test program again, which becomes a writer because of the variable.
        // Both are started before either is waited for, so that their writes can overlap.
        writers[w].start(QCoreApplication::applicationFilePath(), {});
    }
    for (QProcess& p : writers) {
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    const std::vector<KonfigHistoryEntry> list = KonfigHistory(dir.path()).list();
    ASSERT_EQ(list.size(), 12u);
    QSet<QByteArray> blocks;
    QSet<std::uint64_t> sequences;
    for (const KonfigHistoryEntry& e : list) {
        blocks.insert(read_file_bytes(e.path));
        sequences.insert(e.note.sequence);
    }
    EXPECT_EQ(blocks.size(), 12);
    EXPECT_EQ(sequences.size(), 12);
    // With twelve different numbers, newest first, 12 at the front and 1 at the back mean that the
    // order has no gap.
    EXPECT_EQ(list.front().note.sequence, 12u);
    EXPECT_EQ(list.back().note.sequence, 1u);
}

TEST(KonfigHistory, AnEntryIsReadOnlyAsTheHistoryWritesIt) {
    const QByteArray good = konfig_line(block_of(3)).toLatin1() + "\r\n";
    QByteArray binary = good;
    // One NUL byte in an otherwise good line is enough for the file not to pass as text.
    binary[10] = '\0';
    // Several cases are the good line with one thing changed. The first two fields of block_of(3)
    // are 3 and 10: 256, one over the largest byte, replaces the first and x1 the second. For 97
    // fields the two bytes of the line break are cut off before ;0 is added. The messages count
    // fields from 1.
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;  // empty: read as block_of(3)
    } cases[] = {
        {"as written", good, {}},
        {"after blank lines", "\r\n\r\n" + good, {}},
        {"empty", "", QStringLiteral("Die Datei ist leer.")},
        {"blank lines", "\r\n  \r\n", QStringLiteral("Die Datei ist leer.")},
        {"binary", binary, QStringLiteral("Die Datei ist keine Textdatei.")},
        {"41 fields",
         "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;"
         "30;31;32;33;34;35;36;37;38;39;40;41\r\n",
         QStringLiteral("Die Zeile hat 41 statt 96 Felder.")},
        {"97 fields", good.left(good.size() - 2) + ";0\r\n",
         QStringLiteral("Die Zeile hat 97 statt 96 Felder.")},
        {"256", "256" + good.mid(good.indexOf(';')),
         QStringLiteral("Feld 1 ist keine Zahl von 0 bis 255: „256“.")},
        {"letters",
         good.left(good.indexOf(';') + 1) + "x1" +
             good.mid(good.indexOf(';', good.indexOf(';') + 1)),
         QStringLiteral("Feld 2 ist keine Zahl von 0 bis 255: „x1“.")},
        {"empty field", ";" + good.mid(good.indexOf(';') + 1),
         QStringLiteral("Feld 1 ist keine Zahl von 0 bis 255: „“.")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".txt");
        put(path, c.bytes);
        // The result holds either the block or a text with the reason, so the alternative is
        // checked before std::get, which throws on the wrong one.
        const auto read = read_konfig_history_entry(path);
        if (c.reason.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<konfig_block_t>(read));
            EXPECT_EQ(std::get<konfig_block_t>(read), block_of(3));
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(read));
            EXPECT_EQ(std::get<QString>(read), c.reason);
        }
    }
    const auto missing = read_konfig_history_entry(dir.filePath("fehlt.txt"));
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_EQ(std::get<QString>(missing), QStringLiteral("Datei nicht gefunden."));
}

// A visit: the entries of one site on one day, in the order written, whatever
// the clock said.
TEST(KonfigHistory, AVisitIsOneSitesEntriesOfOneDayOldestFirst) {
    QTemporaryDir dir;
    KonfigHistory history(dir.path());
    const auto site = [](const char* s) {
        return KonfigHistoryNote{0, QString::fromUtf8(s), {}, {}};
    };
    ASSERT_FALSE(history.keep(block_of(1), false, {}, at(50), site("Halle 3")));
    ASSERT_FALSE(history.keep(block_of(2), false, {}, at(60), site("Schule")));
    ASSERT_FALSE(
        history.keep(block_of(3), true, {}, at(10), site("Halle 3")));  // the clock went back
    ASSERT_FALSE(history.keep(block_of(4), true, {}, QDateTime(QDate(2027, 1, 3), QTime(9, 0)),
                              site("Halle 3")));  // the next day
    ASSERT_FALSE(history.keep(block_of(5), true, {}, at(70)));
    // Blanks around the site's name do not matter. Blocks 1 and 3 match; block 2 is of another
    // site, 4 of another day, and 5 has no site. By the clock, block 3 at second 10 would come
    // before block 1 at second 50; the order written puts it last.
    const std::vector<KonfigHistoryEntry> visit =
        history.visit(QStringLiteral(" Halle 3 "), QDate(2027, 1, 2));
    ASSERT_EQ(visit.size(), 2u);
    EXPECT_EQ(read_file_bytes(visit[0].path), konfig_line(block_of(1)).toLatin1() + "\r\n");
    EXPECT_EQ(read_file_bytes(visit[1].path), konfig_line(block_of(3)).toLatin1() + "\r\n");
    // An empty site matches nothing, not even the entry that was kept without one.
    EXPECT_TRUE(history.visit({}, QDate(2027, 1, 2)).empty());
}

// Without its note an entry would count as the oldest of all: it is taken
// back, and the failure said.
TEST(KonfigHistory, AnEntryWhoseNoteCannotBeWrittenIsNotKept) {
    QTemporaryDir dir;
    KonfigHistory history(dir.path());
    history.before_create = [](const QString& path) {
        // The folder blocks only the note's path, so the entry's own name stays free and the
        // failure comes from the note.
        QDir().mkpath(KonfigHistory::note_path(path));  // a folder where the note goes
    };
    const std::optional<QString> failure = history.keep(block_of(1), true, {}, at(0));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(
        QStringLiteral("Der Verlauf der Konfigurationen kann nicht geschrieben werden (")));
    EXPECT_FALSE(
        QFileInfo::exists(dir.filePath(QStringLiteral("2027-01-02_10-11-00_gesendet.txt"))));
    EXPECT_TRUE(history.list().empty());
}
