/*
 * Checks how a block of 96 values becomes one line of text, which file name it is saved under, and
 * what a load gets back from such a file. A save first asks konfig_target_path for a free name and
 * then hands it to save_konfig_file, which refuses a name already taken. A load goes through a
 * TCSVReader and its grid to the 96 fields. The name rules are tested twice, with real files in a
 * temporary folder and in a table with a made-up set of existing names.
 */
#include "files/csv_reader.h"
#include "files/file_errors.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Every output "-", every switch ticked, sun thresholds 50, delays 5 and 10,
// wind thresholds 40, storm 50, wind delay 5, Ethernet on.
konfig_block_t full_page_block() {
    // Positions count from 0: 0 to 38 are 13 groups of three, 39 and 40 switch bytes, 41 to 52 the
    // sun thresholds, 53 and 54 switch bytes, 55 to 66 the wind thresholds, 67 the storm value, 68
    // and 69 switch bytes, 70 to 93 twelve pairs of delays, 94 the wind delay and 95 the Ethernet
    // switch.
    konfig_block_t b{};
    std::size_t i = 0;
    for (int r = 0; r < 13; ++r) {
        b[i++] = 26;
        b[i++] = 0;
        b[i++] = 0;
    }
    // 255 and 248 have 13 bits set, counted from the top: eight and then five. The pair 255 and
    // 240 further down has twelve.
    b[i++] = 255;
    b[i++] = 248;
    for (int z = 0; z < 12; ++z) b[i++] = 50;
    b[i++] = 255;
    b[i++] = 240;
    for (int z = 0; z < 12; ++z) b[i++] = 40;
    b[i++] = 50;
    b[i++] = 255;
    b[i++] = 248;
    for (int z = 0; z < 12; ++z) {
        b[i++] = 5;
        b[i++] = 10;
    }
    b[i++] = 5;
    b[i++] = 128;
    // Guards the layout: 39 + 2 + 12 + 2 + 12 + 1 + 2 + 24 + 2 = 96.
    EXPECT_EQ(i, b.size());
    return b;
}

// Spells out the expected bytes without calling konfig_line, so that an error there cannot show up
// on both sides of a comparison.
QByteArray full_page_file() {
    QByteArray line = "26;0;0";
    for (int r = 1; r < 13; ++r) line += ";26;0;0";
    line += ";255;248";
    for (int z = 0; z < 12; ++z) line += ";50";
    line += ";255;240";
    for (int z = 0; z < 12; ++z) line += ";40";
    line += ";50;255;248";
    for (int z = 0; z < 12; ++z) line += ";5;10";
    line += ";5;128";
    return line + "\r\n";
}

TEST(KonfigFile, LineOfTheFullPage) {
    const QString line = konfig_line(full_page_block());
    // The 96 fields hold 160 digits and need 95 separators, which makes 255 characters; no
    // semicolon follows the last field.
    EXPECT_EQ(line.size(), 255);
    EXPECT_EQ(line.count(u';'), 95);
    EXPECT_EQ(line.toLatin1() + "\r\n", full_page_file());
}

TEST(KonfigFile, LineHoldsTheBytesThatAreSent) {
    konfig_block_t b{};
    // Values outside a byte are cut to their low eight bits: 256 becomes 0, -1 becomes 255, and
    // 511, which is 256 + 255, becomes 255 too.
    b[0] = 256;
    b[1] = -1;
    b[95] = 511;
    const QStringList fields = konfig_line(b).split(u';');
    ASSERT_EQ(fields.size(), 96);
    EXPECT_EQ(fields[0], QStringLiteral("0"));
    EXPECT_EQ(fields[1], QStringLiteral("255"));
    EXPECT_EQ(fields[2], QStringLiteral("0"));
    EXPECT_EQ(fields[95], QStringLiteral("255"));
}

class KonfigFileDir : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void touch(const QString& name) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    // Saves as the window does: the target name, then the file.
    QString save(const QString& chosen, const konfig_block_t& block) {
        const std::optional<QString> target = konfig_target_path(chosen, file_exists);
        EXPECT_TRUE(target.has_value());
        if (!target) return {};
        save_konfig_file(*target, block);
        return *target;
    }
    QTemporaryDir dir;
};

TEST_F(KonfigFileDir, FullPageFileByteForByte) {
    const QString written = save(path("anlage.txt"), full_page_block());
    EXPECT_EQ(written, path("anlage.txt"));
    EXPECT_EQ(read_file_bytes(written), full_page_file());
}

TEST_F(KonfigFileDir, SavingAgainNumbersTheFile) {
    const QStringList expected = {
        "anlage.txt",     "anlage(1).txt",  "anlage(2).txt", "anlage(3).txt", "anlage(4).txt",
        "anlage(5).txt",  "anlage(6).txt",  "anlage(7).txt", "anlage(8).txt", "anlage(9).txt",
        "anlage(10).txt", "anlage(11).txt", "anlage(12).txt"};
    // The same name is chosen thirteen times, so the run goes past 9 and covers two-digit numbers
    // as well.
    for (const QString& name : expected)
        EXPECT_EQ(save(path("anlage.txt"), full_page_block()), path(name));
    // Nothing was replaced.
    for (const QString& name : expected) EXPECT_EQ(read_file_bytes(path(name)), full_page_file());
}

TEST_F(KonfigFileDir, ChosenNumberedNamesInAFolder) {
    touch("anlage.txt");
    touch("anlage(3).txt");
    // The group (3) is dropped from the chosen name and counting starts at 1. The third of these
    // saves passes over 3, which is taken, and gets 4.
    EXPECT_EQ(save(path("anlage(3).txt"), {}), path("anlage(1).txt"));
    EXPECT_EQ(save(path("anlage(3).txt"), {}), path("anlage(2).txt"));
    EXPECT_EQ(save(path("anlage(3).txt"), {}), path("anlage(4).txt"));
    touch("anlage(12).txt");
    // Only a group with one character between the parentheses is dropped, so (12) stays and gets a
    // (1) behind it.
    EXPECT_EQ(save(path("anlage(12).txt"), {}), path("anlage(12)(1).txt"));
    touch("anlage.csv");
    // The ending .csv is cut off and .txt comes in its place. Numbers 1 to 4 are taken by now, so
    // this one gets 5.
    EXPECT_EQ(save(path("anlage.csv"), {}), path("anlage(5).txt"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Daten (alt)")));
    touch("Daten (alt)/anlage(2).txt");
    // A parenthesis in the folder's name is enough to keep the group in the file name, so (2) is
    // not dropped here.
    EXPECT_EQ(save(path("Daten (alt)/anlage(2).txt"), {}), path("Daten (alt)/anlage(2)(1).txt"));
}

TEST_F(KonfigFileDir, AllNinetyNineTaken) {
    touch("anlage.txt");
    for (int k = 1; k <= 99; ++k) touch(QStringLiteral("anlage(%1).txt").arg(k));
    EXPECT_EQ(konfig_target_path(path("anlage.txt"), file_exists), std::nullopt);
    EXPECT_EQ(konfig_target_path(path("anlage(7).txt"), file_exists), std::nullopt);
}

TEST_F(KonfigFileDir, ExistingFileIsNeverReplaced) {
    touch("anlage.txt");
    try {
        save_konfig_file(path("anlage.txt"), full_page_block());
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.error_number(), EEXIST);
    }
    // Still empty, as touch left it: the failed save wrote nothing into it.
    EXPECT_EQ(read_file_bytes(path("anlage.txt")), QByteArray());
}

TEST_F(KonfigFileDir, MissingFolderRaises) {
    try {
        save_konfig_file(path("fehlt/anlage.txt"), full_page_block());
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Pfad nicht gefunden"));
    }
}

struct NameCase {
    const char* name;
    const char* chosen;
    std::vector<std::string> existing;
    std::optional<std::string> target;
};

class TargetPathTable : public testing::TestWithParam<NameCase> {};

TEST_P(TargetPathTable, ChoosesTheName) {
    const NameCase& c = GetParam();
    std::set<QString> existing;
    for (const std::string& e : c.existing) existing.insert(QString::fromStdString(e));
    std::vector<QString> asked;
    // Records each question, so the test also sees how far the search went and not only its
    // result.
    const auto exists = [&](const QString& p) {
        asked.push_back(p);
        return existing.count(p) > 0;
    };
    const std::optional<QString> got = konfig_target_path(QString::fromUtf8(c.chosen), exists);
    if (c.target) {
        EXPECT_EQ(got, QString::fromStdString(*c.target));
    } else {
        EXPECT_EQ(got, std::nullopt);
    }
    // Candidates are tried in order and never past the first free one.
    if (got) {
        EXPECT_EQ(asked.back(), *got);
    } else {
        // The chosen name and the numbers 1 to 99 make 100 questions; then the search gives up.
        EXPECT_EQ(asked.size(), 100u);
    }
}

std::vector<std::string> all_taken() {
    std::vector<std::string> names = {"/d/anlage.txt"};
    for (int k = 1; k <= 99; ++k) names.push_back("/d/anlage(" + std::to_string(k) + ").txt");
    return names;
}

// Some results look odd but are the rule. /d/anlage has no extension and still loses four
// characters, which leaves /d/an. abc is shorter than that, so nothing is left in front of
// (1).txt. A taken (1).txt loses its group, finds number 1 taken again and becomes (2).txt.
INSTANTIATE_TEST_SUITE_P(
    KonfigFile, TargetPathTable,
    testing::Values(
        NameCase{"free_name_is_kept", "/d/anlage.txt", {}, "/d/anlage.txt"},
        NameCase{"taken_name_gets_1", "/d/anlage.txt", {"/d/anlage.txt"}, "/d/anlage(1).txt"},
        NameCase{"first_free_number",
                 "/d/anlage.txt",
                 {"/d/anlage.txt", "/d/anlage(1).txt", "/d/anlage(2).txt"},
                 "/d/anlage(3).txt"},
        NameCase{"one_character_group_removed",
                 "/d/anlage(3).txt",
                 {"/d/anlage(3).txt"},
                 "/d/anlage(1).txt"},
        NameCase{"two_character_group_kept",
                 "/d/anlage(12).txt",
                 {"/d/anlage(12).txt"},
                 "/d/anlage(12)(1).txt"},
        NameCase{"parenthesis_in_folder_keeps_group",
                 "/Daten (alt)/anlage(2).txt",
                 {"/Daten (alt)/anlage(2).txt"},
                 "/Daten (alt)/anlage(2)(1).txt"},
        NameCase{"closing_parenthesis_earlier_keeps_group",
                 "/d)/anlage(2).txt",
                 {"/d)/anlage(2).txt"},
                 "/d)/anlage(2)(1).txt"},
        NameCase{"last_four_characters_go", "/d/anlage.csv", {"/d/anlage.csv"}, "/d/anlage(1).txt"},
        NameCase{"no_extension_loses_four_characters", "/d/anlage", {"/d/anlage"}, "/d/an(1).txt"},
        NameCase{"name_shorter_than_four", "abc", {"abc"}, "(1).txt"},
        NameCase{"bare_group_removed", "(1).txt", {"(1).txt"}, "(2).txt"},
        NameCase{"all_99_taken", "/d/anlage.txt", all_taken(), std::nullopt},
        NameCase{"all_99_taken_from_numbered", "/d/anlage(5).txt", all_taken(), std::nullopt}),
    [](const testing::TestParamInfo<NameCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(KonfigFile, NoFreeNameMessage) {
    EXPECT_EQ(meldung_kein_freier_dateiname,
              QStringLiteral("Es konnte kein freier Dateiname gefunden werden, die Konfiguration "
                             "wurde nicht gespeichert!! Bitte einen anderen Namen wählen."));
}

// A file larger than any configuration is refused before it is read; one at
// the limit is read.
TEST_F(KonfigFileDir, AFileLargerThanAnyConfigurationIsRefusedUnread) {
    const QString big = path("gross.txt");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the size matters, so the file is grown to one byte over the limit without writing
        // any content.
        ASSERT_TRUE(f.resize(kKonfigFileMaxBytes + 1));
    }
    // No grid is set yet, as the refusal has to come without one; the line count of 0 further down
    // shows that nothing reached the reader.
    TCSVReader reader(nullptr);
    try {
        load_konfig_file(reader, big);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Zu groß für eine Konfigurationsdatei (mehr als 1 MiB): ") +
                      QDir::toNativeSeparators(big));
    }
    EXPECT_EQ(reader.Linescount(), 0);
    {
        QFile f(big);
        ASSERT_TRUE(f.resize(kKonfigFileMaxBytes));
    }
    StringGrid grid;
    reader.setGrid(&grid);
    EXPECT_NO_THROW(load_konfig_file(reader, big));
}

// What the load reads back from a file, through the reader and its grid.
std::array<QString, 96> load_fields(const QString& file) {
    TCSVReader reader(nullptr);
    StringGrid grid;
    reader.setCommaSeparator(u';');
    reader.setGrid(&grid);
    reader.LoadFromFilename(file);
    return konfig_fields(grid);
}

TEST_F(KonfigFileDir, SavedFileLoadsBack) {
    konfig_block_t block = full_page_block();
    block[7] = 0;
    // Position 41 is the first sun threshold. A value unlike its neighbours, which are 50, shows
    // up a field that lands in the wrong place.
    block[41] = 200;
    const std::array<QString, 96> fields = load_fields(save(path("anlage.txt"), block));
    for (std::size_t i = 0; i < 96; ++i) EXPECT_EQ(fields[i], QString::number(block[i])) << i;
}

struct LoadCase {
    const char* name;
    QByteArray bytes;
    std::vector<std::pair<std::size_t, std::string>> expected;  // all other fields empty
    int field_count;                                            // fields of the line read
    int line;                                                   // its number in the file, from 1
};

class LoadFieldsTable : public KonfigFileDir, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFieldsTable, ReadsTheFirstNonEmptyLine) {
    const LoadCase& c = GetParam();
    const QString file = path(QStringLiteral("k.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }
    std::array<QString, 96> expected;
    for (const auto& [i, text] : c.expected) expected[i] = QString::fromStdString(text);
    EXPECT_EQ(load_fields(file), expected);
    // The file is loaded a second time here, since konfig_file_line needs the reader and the grid
    // themselves to tell the field count and the line number.
    TCSVReader reader(nullptr);
    StringGrid grid;
    reader.setCommaSeparator(u';');
    reader.setGrid(&grid);
    reader.LoadFromFilename(file);
    const KonfigFileLine line = konfig_file_line(reader, grid);
    EXPECT_EQ(line.fields, expected);
    EXPECT_EQ(line.field_count, c.field_count);
    EXPECT_EQ(line.line, c.line);
}

QByteArray numbers(int count) {
    QByteArray line;
    for (int i = 0; i < count; ++i) line += (i ? ";" : "") + QByteArray::number(i);
    return line;
}

// Field i holds the number i, matching numbers(), so a field in the wrong place cannot go unseen.
std::vector<std::pair<std::size_t, std::string>> number_fields(int count) {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(static_cast<std::size_t>(i), std::to_string(i));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    KonfigFile, LoadFieldsTable,
    testing::Values(
        LoadCase{"empty_file", "", {}, 0, 1},
        LoadCase{"blank_lines_only", "\r\n  \r\n\t\r\n", {}, 0, 1},
        LoadCase{"leading_empty_lines_and_second_line_ignored",
                 "\r\n \r\n1;2;3\r\n4;5\r\n",
                 {{0, "1"}, {1, "2"}, {2, "3"}},
                 3,
                 3},
        LoadCase{"quotes_and_leading_blanks_removed_inner_trailing_blank_kept",
                 "\"26\";  0;26 ;x\r\n",
                 {{0, "26"}, {1, "0"}, {2, "26 "}, {3, "x"}},
                 4,
                 1},
        LoadCase{
            "blank_after_closing_quote_runs_to_end", "\"7\" ;x;1\r\n", {{0, "7\" ;x;1"}}, 1, 1},
        LoadCase{"short_line", numbers(41) + "\r\n", number_fields(41), 41, 1},
        LoadCase{"fields_after_96_ignored", numbers(100) + "\r\n", number_fields(96), 100, 1},
        LoadCase{"no_final_line_break", numbers(3), number_fields(3), 3, 1}),
    [](const testing::TestParamInfo<LoadCase>& param_info) {
        return std::string(param_info.param.name);
    });

}  // namespace
