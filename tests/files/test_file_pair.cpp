// Two files written as one: the names refused before anything is written,
// a failure half-way that leaves the old files as they were, and nothing of
// ours left behind either way.

#include "files/file_pair.h"
#include "files/text_file.h"
#include "support/full_disk.h"
#include "support/special_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

// Windows makes a shortcut of QFile::link, which is no link to refuse.
bool symbolic_link(const QString& target, const QString& link) {
#ifdef Q_OS_WIN
    Q_UNUSED(target);
    Q_UNUSED(link);
    return false;
#else
    return QFile::link(target, link);
#endif
}

// The words come back as given: refused_pair_target answers with the path, ": " and this text. The
// first case of the table spells the text out again instead of using the constant, so both have to
// change together.
const QString kRefusal = QStringLiteral("Die Datei gibt es schon; --force ersetzt sie.");

class FilePairTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString json = dir.filePath(QStringLiteral("r.json"));

    void put(const QString& path, const QByteArray& bytes) { write_file_bytes(path, bytes); }
    // Hidden and system entries are listed too, because an old file set aside has a name that
    // starts with a dot, such as .r.json.alt-, and would otherwise go unnoticed as a leftover. The
    // list is sorted by name, so it can be compared with a fixed one.
    QStringList names() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // The JSON goes first and the PDF second; the messages expected below depend on that order. A
    // test passes its own rename to make a chosen move fail, otherwise rename_file is used.
    std::optional<QString> write(const RenameFile& rename = rename_file) {
        return write_file_pair({json, "new json"}, {pdf, "new pdf"}, rename);
    }
};

struct TargetCase {
    const char* name;
    // Plants something at the path; false where the system cannot (a FIFO on Windows).
    std::function<bool(const QString& path, const QString& folder)> plant;
    // True in each case but the first: leave to replace covers an ordinary file only, so a link, a
    // folder, a FIFO or a device is refused even with it.
    bool may_replace;
    const char* says;  // after "<path>: "
};

class PairTargetTest : public FilePairTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(PairTargetTest, IsRefusedNamingTheFileAndLeftAsItWas) {
    const TargetCase& c = GetParam();
    if (!c.plant(json, dir.path())) GTEST_SKIP() << "not on this system";
    // Planting comes before this list is taken, so what the case itself adds, such as the link's
    // victim, is in both lists and only a change made by the check would show.
    const QStringList before = names();
    const std::optional<QString> refused = refused_pair_target(json, c.may_replace, kRefusal);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, json + QStringLiteral(": ") + QString::fromUtf8(c.says));
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PairTargetTest,
    ::testing::Values(
        TargetCase{"ExistingFileWithoutLeave",
                   [](const QString& p, const QString&) {
                       write_file_bytes(p, "mine");
                       return true;
                   },
                   false, "Die Datei gibt es schon; --force ersetzt sie."},
        TargetCase{"LinkToAFile",
                   [](const QString& p, const QString& folder) {
                       const QString victim = folder + QStringLiteral("/victim");
                       write_file_bytes(victim, "mine");
                       return symbolic_link(victim, p);
                   },
                   true,
                   "Ist ein symbolischer Link; durch einen Link wird hier nicht geschrieben."},
        TargetCase{"LinkToNothing",
                   [](const QString& p, const QString& folder) {
                       // For a check that follows links, such as QFile::exists, a link with a
                       // missing target is not there at all, so the link itself has to be looked
                       // at.
                       return symbolic_link(folder + QStringLiteral("/nowhere"), p);
                   },
                   true,
                   "Ist ein symbolischer Link; durch einen Link wird hier nicht geschrieben."},
        TargetCase{"Folder", [](const QString& p, const QString&) { return QDir().mkdir(p); }, true,
                   "Ist ein Ordner."},
        TargetCase{"Fifo", [](const QString& p, const QString&) { return make_fifo(p); }, true,
                   "Keine gewöhnliche Datei."},
        TargetCase{"Device", [](const QString& p, const QString&) { return make_device(p); }, true,
                   "Keine gewöhnliche Datei."}),
    [](const ::testing::TestParamInfo<TargetCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST_F(FilePairTest, AFreeNameAndAFileToReplacePass) {
    EXPECT_FALSE(refused_pair_target(json, false, kRefusal));
    put(json, "old");
    EXPECT_FALSE(refused_pair_target(json, true, kRefusal));
    // The folder weg was never made, so leave to replace does not help here.
    const QString gone = dir.filePath(QStringLiteral("weg/r.json"));
    EXPECT_EQ(refused_pair_target(gone, true, kRefusal), gone + ": Pfad nicht gefunden.");
}

TEST_F(FilePairTest, BothArePutInPlaceAndNothingElseStays) {
    put(json, "old json");
    EXPECT_FALSE(write());
    EXPECT_EQ(read_file_bytes(json), "new json");
    EXPECT_EQ(read_file_bytes(pdf), "new pdf");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("r.json"), QStringLiteral("r.pdf")}));
}

TEST_F(FilePairTest, AFullDiskNamesTheFirstFileAndChangesNothing) {
    put(json, "old json");
    put(pdf, "old pdf");
    {
        // The block ends the full disk before the old bytes are read back and the folder is
        // listed.
        FullDisk full;
        EXPECT_EQ(write(), json + ": Disk voll.");
    }
    EXPECT_EQ(read_file_bytes(json), "old json");
    EXPECT_EQ(read_file_bytes(pdf), "old pdf");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("r.json"), QStringLiteral("r.pdf")}));
}

// The PDF cannot be moved into place: the JSON goes back to what it was.
TEST_F(FilePairTest, ASecondThatCannotBePlacedPutsTheFirstBack) {
    put(json, "old json");
    // EACCES comes back without anything being moved. By then the new JSON is already in place, so
    // it has to be undone.
    const auto refuse_pdf = [this](const QString& from, const QString& to) {
        return to == pdf ? EACCES : rename_file(from, to);
    };
    EXPECT_EQ(write(refuse_pdf),
              pdf + ": Dateizugriff verweigert. Das alte r.json ist wieder an seinem Platz.");
    EXPECT_EQ(read_file_bytes(json), "old json");
    EXPECT_EQ(names(), QStringList{QStringLiteral("r.json")});
}

TEST_F(FilePairTest, ASecondThatCannotBePlacedTakesANewFirstAway) {
    const auto refuse_pdf = [this](const QString& from, const QString& to) {
        return to == pdf ? EACCES : rename_file(from, to);
    };
    // There was no old JSON to put back, so undoing means taking the new one away; the empty
    // folder shows that the unplaced PDF is cleared up as well.
    EXPECT_EQ(write(refuse_pdf), pdf + ": Dateizugriff verweigert. r.json wurde wieder entfernt.");
    EXPECT_TRUE(names().isEmpty()) << names().join(u' ').toStdString();
}

TEST_F(FilePairTest, AFirstThatCannotBePutBackIsSaidWhereItLies) {
    put(json, "old json");
    int renames = 0;
    // Failing by target path, as above, would let the way back succeed. Counting makes every
    // rename from the third on fail, including the one that should bring the old JSON back.
    const auto fail_late = [&](const QString& from, const QString& to) {
        ++renames;  // aside, into place, then the PDF and the way back fail
        return renames >= 3 ? EACCES : rename_file(from, to);
    };
    const std::optional<QString> said = write(fail_late);
    ASSERT_TRUE(said);
    // Only the start is compared, since the file name goes on after .r.json.alt- with a part the
    // test does not know beforehand.
    EXPECT_TRUE(said->startsWith(pdf + ": Dateizugriff verweigert. Das alte r.json konnte nicht "
                                       "zurückgelegt werden (Dateizugriff verweigert); es liegt "
                                       "als .r.json.alt-"))
        << said->toStdString();
    // The old bytes are kept, under the name said.
    const QStringList kept = names().filter(QStringLiteral(".r.json.alt-"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(read_file_bytes(dir.filePath(kept[0])), "old json");
}

}  // namespace
