#include "files/csv_reader.h"
#include "files/file_errors.h"
#include "files/text_file.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

// Reaches fErrors, so that tests can compare the text of each error and not only Errorcount. It
// stands outside the unnamed namespace, because a class inside would be a different one from any
// of that name in the reader's header.
class TCSVReaderTestPeer {
  public:
    static QStringList errors(const TCSVReader& r) { return r.fErrors; }
};

namespace {

// Lines are written as in the format notes: q for the quote, · for a blank.
QString t(const char* text) {
    // Every q becomes a quote, so no test line can hold the letter itself: qx;yq;z stands for
    // "x;y";z.
    QString s = QString::fromUtf8(text);
    s.replace(u'q', u'"');
    s.replace(QStringLiteral("·"), QStringLiteral(" "));
    return s;
}

QStringList fields(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) out.append(t(item));
    return out;
}

// Splits one line with a fresh reader, so no setting or line is left over from another case.
// Trimming is set first because it acts while the text is loaded. The result is empty, not an
// empty list, if the line was skipped as blank.
std::optional<QStringList> split(const QString& line, bool trim = true) {
    TCSVReader r(nullptr);
    r.setTrimBlanks(trim);
    r.LoadFromString(line);
    return r.Fieldnames();
}

struct SplitCase {
    const char* name;
    const char* line;
    // No value means that the line is skipped. That differs from a line with one empty field, as a
    // lone separator gives.
    std::optional<QStringList> expected;
    // Trimming removes blanks and control characters at both ends of the line, but before an inner
    // field only blanks, so a tab there stays. Without it nothing is removed, yet a line of blanks
    // and tabs is still skipped.
    bool trim = true;
};

// A separator ends a field, so one at the very end adds no further field: a;b; has two. A quoted
// field is closed by a single quote that stands directly before a separator or the line end. A
// longer run of quotes inside it becomes one quote and does not close it: in "a""";b three quotes
// become one, and the field runs on to the end as a";b. A single quote followed by other text
// stays as text. A quote opens a field only as its first character.
const std::vector<SplitCase> kSplitCases = {
    {"three_fields", "a;b;c", fields({"a", "b", "c"})},
    {"empty_middle_field", "a;;c", fields({"a", "", "c"})},
    {"leading_separator", ";a", fields({"", "a"})},
    {"trailing_separator_adds_nothing", "a;b;", fields({"a", "b"})},
    {"separators_at_both_ends", ";a;", fields({"", "a"})},
    {"two_separators_only", ";;", fields({"", ""})},
    {"separator_only", ";", fields({""})},
    {"blanks_before_field_skipped_after_kept", "··a·;·b", fields({"a·", "b"})},
    {"quoted_separator", "qx;yq;z", fields({"x;y", "z"})},
    {"empty_quoted_field", "qq;x", fields({"", "x"})},
    {"doubled_quote_before_separator_does_not_end", "qaqq;bq", fields({"aq;b"})},
    {"escaped_quote_then_closing_quote", "qaqqq;b", fields({"aq;b"})},
    {"run_of_four_quotes_becomes_one", "qaqqqqbq", fields({"aqb"})},
    {"quote_inside_plain_field_stays", "aqb;c", fields({"aqb", "c"})},
    {"text_after_closing_quote_keeps_field", "qabqc;d", fields({"abqc;d"})},
    {"blank_after_closing_quote_keeps_field", "qaq·;b", fields({"aq·;b"})},
    {"quoted_fields_in_a_row", "a;qbq;c", fields({"a", "b", "c"})},
    {"quoted_last_field_then_separator", "qaq;", fields({"a"})},
    {"quoted_empty_last_field", "qaq;qq", fields({"a", ""})},
    {"lone_quote", "q", fields({""})},
    {"unterminated_quote_runs_to_end", "qabc", fields({"abc"})},
    {"unterminated_quote_takes_separators", "x;qa;b", fields({"x", "a;b"})},
    {"unterminated_quote_ending_in_separator", "q;", fields({";"})},
    {"closing_quote_kept_when_doubled_at_end", "qaqq", fields({"aq"})},
    {"empty_line", "", std::nullopt},
    {"blanks_only", "····", std::nullopt},
    {"tabs_only", "\t\t", std::nullopt},
    {"blanks_and_tabs", "·\t·\t", std::nullopt},
    {"control_characters_only", "\x01\x1f·", std::nullopt},
    {"tabs_trimmed_at_line_ends", "\ta;b\t", fields({"a", "b"})},
    {"tab_before_inner_field_stays", "a;\tb", fields({"a", "\tb"})},
    {"tab_between_fields_is_plain_text", "a\tb;c", fields({"a\tb", "c"})},
    {"untrimmed_keeps_blanks", "··a·;·b·", fields({"··a·", "·b·"}), false},
    {"untrimmed_blank_after_last_separator", "a;·", fields({"a", "·"}), false},
    {"untrimmed_blank_line_still_skipped", "·\t·", std::nullopt, false},
    {"untrimmed_blank_before_quote_makes_plain", "·qaq", fields({"·qaq"}), false},
};

class SplitLineTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLineTable, Splits) {
    const SplitCase& c = GetParam();
    // The line is printed in the short notation of the table, so a failing case is easy to find
    // there.
    EXPECT_EQ(split(t(c.line), c.trim), c.expected) << c.line;
}

INSTANTIATE_TEST_SUITE_P(CSVReader, SplitLineTable, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& param_info) {
                             // The case name becomes part of the test name, so it must be unique
                             // and may hold only letters, digits and underscores.
                             return std::string(param_info.param.name);
                         });

TEST(CSVReader, OtherSeparatorAndQuote) {
    TCSVReader r(nullptr);
    r.setCommaSeparator(u',');
    r.setQuoteDelimiter(u'\'');
    // With other characters set, the semicolon and the double quote are ordinary text.
    r.LoadFromString(QStringLiteral("'a,b',c;d,\"e\""));
    EXPECT_EQ(r.Fieldnames(), (QStringList{"a,b", "c;d", "\"e\""}));
    // The new separator applies to the next load. Two tabs in a row enclose an empty field, and
    // trimming must not swallow them.
    r.setCommaSeparator(u'\t');
    r.LoadFromString(QStringLiteral("a\tb\t\tc"));
    EXPECT_EQ(r.Fieldnames(), (QStringList{"a", "b", "", "c"}));
}

// Every short line over the characters that matter, under every setting:
// nothing may read outside the line, and without quotes the result is a
// plain split.
TEST(CSVReader, AllShortLinesSplitSafely) {
    // Five characters in lines of up to six give 19531 lines for each setting.
    const QString alphabet = QStringLiteral("\";a \t");
    struct Setting {
        QChar quote;
        bool trim;
    };
    // The last two settings make the quote equal to the separator and to the blank, where the
    // splitting rules collide. For these, only getting through every line is tested.
    for (Setting s :
         {Setting{u'"', true}, Setting{u'"', false}, Setting{u';', true}, Setting{u' ', true}}) {
        TCSVReader r(nullptr);
        r.setQuoteDelimiter(s.quote);
        r.setTrimBlanks(s.trim);
        std::vector<int> digits;
        for (int len = 0; len <= 6; ++len) {
            // The digits work as a counter, each one an index into the alphabet. Length 0 gives a
            // single round with the empty line.
            digits.assign(static_cast<std::size_t>(len), 0);
            while (true) {
                QString line;
                for (int d : digits) line.append(alphabet[d]);
                r.LoadFromString(line);
                // Only lines without a quote have a result that a plain split can predict. Blank
                // lines are left out because the reader skips them.
                if (s.quote == u'"' && s.trim && !line.contains(u'"') &&
                    !line.trimmed().isEmpty()) {
                    // The expected fields are built independently of the reader: trim the line,
                    // split it, drop the empty piece after a final separator. ";a;" gives three
                    // pieces, of which "" and "a" remain.
                    QStringList expected = line.trimmed().split(u';');
                    if (expected.size() > 1 && expected.last().isEmpty()) expected.removeLast();
                    // Only blanks are taken off in front of a field; a tab stays.
                    for (QString& f : expected)
                        while (f.startsWith(u' ')) f.remove(0, 1);
                    ASSERT_EQ(r.Fieldnames(), expected) << line.toStdString();
                }
                // Adds one to the counter, lowest digit first. A digit that reaches 5 goes back to
                // 0 and carries into the next, so {4, 0} becomes {0, 1}. When the carry runs past
                // the last digit, all lines of this length are done.
                std::size_t k = 0;
                while (k < digits.size() && ++digits[k] == alphabet.size()) digits[k++] = 0;
                if (k == digits.size()) break;
            }
        }
    }
}

TEST(CSVReader, LongRandomLinesSplitSafely) {
    // A fixed seed gives the same lines in each run, so a failure can be repeated.
    std::mt19937 rng(4711);
    // Quote and separator stand in twice, so they come up twice as often as the other characters.
    const QString alphabet = QStringLiteral("\"\";;a b\t\x01");
    TCSVReader r(nullptr);
    StringGrid grid;
    // With a grid bound, each load also runs the copy, over lines of very different lengths.
    r.setGrid(&grid);
    for (int n = 0; n < 300; ++n) {
        QString text;
        const int len = static_cast<int>(rng() % 400);
        for (int i = 0; i < len; ++i) {
            // The two numbers past the alphabet stand for the two line breaks: with nine
            // characters, 9 is a line feed and 10 a carriage return.
            const auto pick = rng() % (alphabet.size() + 2);
            if (pick == static_cast<unsigned>(alphabet.size()))
                text.append(u'\n');
            else if (pick == static_cast<unsigned>(alphabet.size()) + 1)
                text.append(u'\r');
            else
                text.append(alphabet[static_cast<qsizetype>(pick)]);
        }
        r.setTrimBlanks(n % 2 == 0);
        r.LoadFromString(text);
        // Each break starts at most one more line, so a text of n characters cannot give more than
        // n + 1.
        EXPECT_LE(r.Linescount(), text.size() + 1);
    }
}

TEST(CSVReader, HeaderLookups) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("name;wert\r\na;1\r\nb;2\r\n"));
    // The line with the field names counts too.
    EXPECT_EQ(r.Linescount(), 3);
    EXPECT_EQ(r.Fieldscount(), 2);
    EXPECT_EQ(r.Errorcount(), 0);
    EXPECT_EQ(r.GetValue(QStringLiteral("WERT"), 2), QStringLiteral("2"));
    EXPECT_EQ(r.GetValue(QStringLiteral("Name"), 1), QStringLiteral("a"));
    // The first number is the field, the second the line.
    EXPECT_EQ(r.GetValue(1, 0), QStringLiteral("wert"));
    // An unknown name gives empty text, as does a line past the end, so a caller cannot tell
    // either from an empty field.
    EXPECT_EQ(r.GetValue(QStringLiteral("gibtsnicht"), 1), QString());
    EXPECT_EQ(r.GetValue(QStringLiteral("wert"), 3), QString());
    EXPECT_EQ(r.Fieldnames(), (QStringList{"name", "wert"}));
}

TEST(CSVReader, LookupsOutsideTheTableGiveEmptyText) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("a;b\nc"));
    for (auto [f, l] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {1, 1}, {0, 2}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(r.GetValue(f, l), QString()) << f << "," << l;
}

TEST(CSVReader, FieldNamesFoldOnlyAsciiLetters) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("Größe;GRÖßE;x1;X1\n1;2;3;4"));
    // Only A to Z are folded. The ö must match exactly, so this finds Größe, and the next lookup,
    // with a capital Ö, finds GRÖßE.
    EXPECT_EQ(r.GetValue(QStringLiteral("gRößE"), 1), QStringLiteral("1"));
    EXPECT_EQ(r.GetValue(QStringLiteral("grÖße"), 1), QStringLiteral("2"));
    // The ß is not treated as SS either.
    EXPECT_EQ(r.GetValue(QStringLiteral("GRÖSSE"), 1), QString());
    // The first match wins.
    EXPECT_EQ(r.GetValue(QStringLiteral("x1"), 1), QStringLiteral("3"));
}

TEST(CSVReader, EmptyReader) {
    TCSVReader r(nullptr);
    EXPECT_EQ(r.Fieldscount(), -1);
    EXPECT_EQ(r.Linescount(), 0);
    EXPECT_EQ(r.Errorcount(), 0);
    EXPECT_FALSE(r.Fieldnames().has_value());
    EXPECT_EQ(r.GetValue(0, 0), QString());
    EXPECT_EQ(r.GetValue(QString(), 0), QString());
    EXPECT_EQ(r.QuoteDelimiter(), QChar(u'"'));
    EXPECT_EQ(r.CommaSeparator(), QChar(u';'));
    EXPECT_TRUE(r.TrimBlanks());
    EXPECT_FALSE(r.AddNumbersColumn());
    EXPECT_EQ(r.Grid(), nullptr);
    EXPECT_EQ(r.Filename(), QString());
}

TEST(CSVReader, FieldnamesIsACopy) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("x;y"));
    QStringList names = *r.Fieldnames();
    names[0] = QStringLiteral("changed");
    EXPECT_EQ(r.GetValue(0, 0), QStringLiteral("x"));
}

// A text with the number of lines kept and the errors expected for the blank ones. The number in
// an error is that of the line in the source, from 0 and with blank lines counted, so it can
// differ from the line number used for lookups.
struct LinesCase {
    const char* name;
    const char* text;
    QStringList first_fields;
    int lines;
    QStringList errors;
};

class LinesTable : public testing::TestWithParam<LinesCase> {};

TEST_P(LinesTable, CountsLinesAndBlankLines) {
    const LinesCase& c = GetParam();
    TCSVReader r(nullptr);
    r.LoadFromString(QString::fromUtf8(c.text));
    EXPECT_EQ(r.Linescount(), c.lines);
    EXPECT_EQ(r.Errorcount(), c.errors.size());
    EXPECT_EQ(TCSVReaderTestPeer::errors(r), c.errors);
    if (c.lines > 0) {
        EXPECT_EQ(r.Fieldnames(), c.first_fields);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CSVReader, LinesTable,
    testing::Values(LinesCase{"empty_text", "", {}, 0, {}},
                    LinesCase{"one_line_break", "\r\n", {}, 0, {"Line 0"}},
                    LinesCase{
                        "empty_first_line", "\nname;wert\na;1", {"name", "wert"}, 2, {"Line 0"}},
                    LinesCase{"mixed_breaks", "a\r\nb\rc\nd", {"a"}, 4, {}},
                    LinesCase{"final_break_starts_no_line", "a;b\r\n", {"a", "b"}, 1, {}},
                    LinesCase{"blank_last_line", "a\r\n\r\n", {"a"}, 1, {"Line 1"}},
                    LinesCase{"lf_cr_is_two_breaks", "a\n\rb", {"a"}, 2, {"Line 1"}},
                    LinesCase{"blank_lines_count_source_lines",
                              "x\n \n\t\nb\n\n",
                              {"x"},
                              2,
                              {"Line 1", "Line 2", "Line 4"}}),
    [](const testing::TestParamInfo<LinesCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(CSVReader, EachLoadReplacesEverything) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("\na;b\n\nc"));
    ASSERT_EQ(r.Errorcount(), 2);
    r.LoadFromString(QStringLiteral("x"));
    EXPECT_EQ(r.Linescount(), 1);
    EXPECT_EQ(r.Errorcount(), 0);
    EXPECT_EQ(r.Fieldnames(), QStringList{"x"});
    EXPECT_EQ(r.GetValue(0, 1), QString());
}

TEST(CSVReader, ClearLeavesGridAndSettings) {
    TCSVReader r(nullptr);
    StringGrid grid;
    r.setGrid(&grid);
    r.setFilename(QStringLiteral("f.txt"));
    r.setCommaSeparator(u',');
    r.LoadFromString(QStringLiteral("a,b\n\n"));
    r.Clear();
    EXPECT_EQ(r.Linescount(), 0);
    EXPECT_EQ(r.Errorcount(), 0);
    EXPECT_EQ(r.Fieldscount(), -1);
    // Clear empties only the reader: the grid still shows what the load copied into it.
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("b"));
    EXPECT_EQ(r.Grid(), &grid);
    EXPECT_EQ(r.Filename(), QStringLiteral("f.txt"));
    EXPECT_EQ(r.CommaSeparator(), QChar(u','));
}

TEST(CSVReader, OwnerFreesTheReader) {
    auto* owner = new QObject;
    // The QPointer becomes null when the reader is destroyed, which shows that its owner deleted
    // it.
    QPointer<TCSVReader> r = new TCSVReader(owner);
    EXPECT_EQ(r->parent(), owner);
    delete owner;
    EXPECT_TRUE(r.isNull());
}

TEST(CSVReaderGrid, CopyWithNumbersColumn) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("name;wert\na;1\nb;2"));
    // Set after the load and still effective, since the column is made only when copying.
    r.setAddNumbersColumn(true);
    StringGrid grid;
    // The corner above the numbers is not written by the copy, so an earlier text there survives.
    grid.setCells(0, 0, QStringLiteral("untouched"));
    r.CopytoGrid(grid);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 1);
    // Indexed by row and then column, while Cells takes the column first. Numbers start at 1 in
    // the row below the names.
    const QString expected[3][3] = {
        {"untouched", "name", "wert"}, {"1", "a", "1"}, {"2", "b", "2"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid.Cells(col, row), expected[row][col]) << col << "," << row;
}

TEST(CSVReaderGrid, CopyWithoutNumbersColumnCutsAndPadsToLineZero) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("a;b\nc;d;e\nf"));
    StringGrid grid;
    grid.setColCount(10);
    // Old texts, one outside the new width and one in the cell to be filled up, must both be gone
    // after the copy.
    grid.setCells(2, 1, QStringLiteral("old"));
    grid.setCells(1, 2, QStringLiteral("old"));
    r.CopytoGrid(grid);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("d"));
    EXPECT_EQ(grid.Cells(2, 1), QString());
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("f"));
    EXPECT_EQ(grid.Cells(1, 2), QString());
}

TEST(CSVReaderGrid, BoundGridFollowsEveryLoad) {
    TCSVReader r(nullptr);
    StringGrid grid;
    r.setGrid(&grid);
    // The blank first line takes up no grid row, so the second source line lands in row 0.
    r.LoadFromString(QStringLiteral("\n\"26\";  0;x"));
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("26"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("0"));
    r.LoadFromString(QString());
    // The grid's own lower limits.
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    r.setAddNumbersColumn(true);
    r.LoadFromString(QString());
    // One column for the numbers and the one the grid always keeps.
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.FixedCols(), 1);
}

TEST(CSVReaderGrid, BeforeCopyToGridSeesGridColumns) {
    TCSVReader r(nullptr);
    r.LoadFromString(QStringLiteral("x;y\na"));
    std::vector<std::tuple<int, int, QString>> calls;
    // The handler gets grid positions with the numbers column counted in, so x arrives as column
    // 1. A cell that is only filled up is offered too, as empty text, and whatever the handler
    // leaves in value goes into the grid.
    r.setOnBeforeCopyToGrid([&calls](int row, int col, QString& value) {
        calls.emplace_back(row, col, value);
        value = QStringLiteral("<%1>").arg(value);
    });
    r.setAddNumbersColumn(true);
    StringGrid grid;
    r.CopytoGrid(grid);
    const std::vector<std::tuple<int, int, QString>> expected = {
        {0, 1, "x"}, {0, 2, "y"}, {1, 1, "a"}, {1, 2, ""}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("<x>"));
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("<>"));
    // The numbers themselves are not offered to the handler.
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("1"));
}

TEST(CSVReaderEvents, AddValueSeesFieldnamesOfLineZero) {
    TCSVReader r(nullptr);
    std::vector<std::tuple<int, int, QString>> calls;
    r.setOnAddValue([&calls](int row, int col, const QString& name, QString& value, bool&) {
        calls.emplace_back(row, col, name);
        if (!name.isEmpty()) value += QStringLiteral("/") + name;
    });
    r.LoadFromString(QStringLiteral("x;y\n\na;b;c"));
    EXPECT_EQ(r.Fieldnames(), (QStringList{"x", "y"}));
    EXPECT_EQ(r.GetValue(0, 1), QStringLiteral("a/x"));
    EXPECT_EQ(r.GetValue(1, 1), QStringLiteral("b/y"));
    EXPECT_EQ(r.GetValue(2, 1), QStringLiteral("c"));
    const std::vector<std::tuple<int, int, QString>> expected = {
        {0, 1, ""}, {0, 2, ""}, {2, 1, "x"}, {2, 2, "y"}, {2, 3, ""}};
    EXPECT_EQ(calls, expected);
}

TEST(CSVReaderEvents, DroppedValueLeavesColumnNumberForTheNext) {
    TCSVReader r(nullptr);
    std::vector<std::pair<int, QString>> offered;
    // Setting add to false drops the value, and the next one is offered under the same column
    // number. After a in column 1, both b and c therefore come as column 2 and are both dropped.
    r.setOnAddValue([&offered](int, int col, const QString&, QString& value, bool& add) {
        offered.emplace_back(col, value);
        if (col == 2) add = false;
    });
    r.LoadFromString(QStringLiteral("a;b;c\nd;e"));
    EXPECT_EQ(r.Fieldnames(), QStringList{"a"});
    EXPECT_EQ(r.GetValue(0, 1), QStringLiteral("d"));
    EXPECT_EQ(r.GetValue(1, 1), QString());
    const std::vector<std::pair<int, QString>> expected = {
        {1, "a"}, {2, "b"}, {2, "c"}, {1, "d"}, {2, "e"}};
    EXPECT_EQ(offered, expected);
}

TEST(CSVReaderEvents, HandlersMayClearTheReaderOrReplaceThemselves) {
    TCSVReader r(nullptr);
    StringGrid grid;
    r.setGrid(&grid);
    // The handler empties the reader and removes itself while the load that called it is still
    // running, so the load must not rely on either of them afterwards.
    r.setOnAddValue([&r](int, int, const QString&, QString&, bool&) {
        r.Clear();
        r.setOnAddValue(nullptr);
    });
    r.setOnBeforeCopyToGrid([&r](int, int, QString&) {
        r.Clear();
        r.setOnBeforeCopyToGrid(nullptr);
    });
    r.LoadFromString(QStringLiteral("a;b\nc;d\ne"));
    EXPECT_EQ(r.Linescount(), 0);
    EXPECT_FALSE(r.OnAddValue());
    // This handler is null only if it was called, so the load must have gone on to the grid copy
    // after the first handler's Clear.
    EXPECT_FALSE(r.OnBeforeCopyToGrid());
}

class CSVReaderFile : public testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Returns the path of the new file. The file is closed on leaving the function, so the bytes
    // are on disk before a reader opens it. EXPECT is used because ASSERT works only in functions
    // that return nothing.
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CSVReaderFile, ReadsWindows1252) {
    // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells the
    // two apart.
    const QString path = write("k.txt", QByteArray("\r\n\xE4;\x80;x\r\n1;2\r\n"));
    TCSVReader r(nullptr);
    r.LoadFromFilename(path);
    EXPECT_EQ(r.Fieldnames(), (QStringList{QStringLiteral("ä"), QStringLiteral("€"), "x"}));
    EXPECT_EQ(r.Linescount(), 2);
    EXPECT_EQ(r.Errorcount(), 1);
    // Loading by name does not store the name as the reader's Filename.
    EXPECT_EQ(r.Filename(), QString());
}

TEST_F(CSVReaderFile, HonoursByteOrderMarks) {
    TCSVReader r(nullptr);
    r.LoadFromFilename(write("u8.txt", QByteArray("\xEF\xBB\xBF\xC3\xA4;26\r\n")));
    EXPECT_EQ(r.Fieldnames(), (QStringList{QStringLiteral("ä"), "26"}));
    // The length is given because the zero bytes would otherwise end the array early. Each
    // character has its own literal, since \0 followed by the digit 6 would be read as a single
    // escape.
    r.LoadFromFilename(write("u16.txt", QByteArray("\xFF\xFE"
                                                   "2\0"
                                                   "6\0"
                                                   ";\0"
                                                   "1\0",
                                                   10)));
    EXPECT_EQ(r.Fieldnames(), (QStringList{"26", "1"}));
}

TEST_F(CSVReaderFile, MissingFileRaisesAndKeepsTheReader) {
    TCSVReader r(nullptr);
    StringGrid grid;
    r.setGrid(&grid);
    r.LoadFromString(QStringLiteral("a;b\n\nc"));
    try {
        r.LoadFromFilename(dir.filePath(QStringLiteral("fehlt.txt")));
        // Reached only if the load raised nothing.
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Datei nicht gefunden"));
    }
    // The load must fail before it touches anything: lines, errors, names and the bound grid are
    // all still those of the earlier text.
    EXPECT_EQ(r.Linescount(), 2);
    EXPECT_EQ(r.Errorcount(), 1);
    EXPECT_EQ(r.Fieldnames(), (QStringList{"a", "b"}));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("c"));
}

TEST_F(CSVReaderFile, FolderRaises) {
    TCSVReader r(nullptr);
    // A folder exists but cannot be read as a file, and it raises the same type of error as a
    // missing one.
    EXPECT_THROW(r.LoadFromFilename(dir.path()), EInOutError);
}

}  // namespace
