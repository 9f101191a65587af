/*
 * Turns delimited text into a table of field texts. Both loaders end in split_lines() and
 * ParseSource(), which hands each source line to SplitLine() and stores either the fields or an
 * error text. fLines and fLineSources grow together, so one index serves both. The first parsed
 * line doubles as the list of names for lookups by name and for the OnAddValue handler, so it has
 * to be stored before later lines are split. A bound grid is refilled at the end of each parse.
 */
#include "files/csv_reader.h"

#include "files/text_file.h"

#include <QStringDecoder>

namespace {

bool is_low(QChar c) {
    return c.unicode() <= 32;
}

// Removes the characters of code 32 or less from both ends.
QString trim_low(const QString& s) {
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && is_low(s[first])) ++first;
    while (last > first && is_low(s[last - 1])) --last;
    return s.mid(first, last - first);
}

char16_t fold_ascii(QChar c) {
    // Only a to z are folded, so "Wind" equals "WIND", but an umlaut matches only in the same
    // case.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - u'a' + u'A') : u;
}

bool same_text(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    return true;
}

// Deleting the first quote of a doubled pair until none is left turns every
// run of quotes into one; done in a single pass.
QString shrink_quotes(const QString& value, QChar q) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i)
        if (!(value[i] == q && i + 1 < value.size() && value[i + 1] == q)) out.append(value[i]);
    return out;
}

QStringList split_lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF is one break: without this step the LF would add an empty line. "a", CR LF, CR
            // LF, "b" gives "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last break is a line of its own; nothing is added when the text ends with a
    // break.
    if (start < n) lines.append(text.mid(start));
    return lines;
}

// Files written by hand may carry a byte-order mark; everything else is ours.
QString decode_file(const QByteArray& bytes) {
    // The mark itself is cut off, or it would become part of the first field name and lookups of
    // that name would fail.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec.decode(bytes.mid(2));
    }
    // UTF-8 without a mark also ends here and is read as Windows-1252, one character per byte.
    return from_windows1252(bytes);
}

}  // namespace

TCSVReader::TCSVReader(QObject* AOwner) : QObject(AOwner) {}

TCSVReader::~TCSVReader() {
    ClearLines();
}

int TCSVReader::Errorcount() const {
    return static_cast<int>(fErrors.size());
}

int TCSVReader::Linescount() const {
    return static_cast<int>(fLines.size());
}

int TCSVReader::Fieldscount() const {
    if (fLines.empty()) return -1;
    return static_cast<int>(fLines.front().size());
}

std::optional<QStringList> TCSVReader::Fieldnames() const {
    if (fLines.empty()) return std::nullopt;
    return fLines.front();
}

void TCSVReader::LoadFromString(const QString& Text) {
    fSource = split_lines(Text);
    ParseSource();
}

void TCSVReader::LoadFromFilename(const QString& Filename) {
    // The read comes first, so an exception leaves before any member has changed.
    const QByteArray bytes = read_file_bytes(Filename);
    LoadFromString(decode_file(bytes));
}

QString TCSVReader::GetValue(int Fieldnumber, int Linenumber) const {
    if (Linenumber < 0 || Fieldnumber < 0) return {};
    if (static_cast<std::size_t>(Linenumber) >= fLines.size()) return {};
    const QStringList& fields = fLines[static_cast<std::size_t>(Linenumber)];
    // Lines may differ in length, so the field is checked against its own line, not against
    // Fieldscount().
    if (Fieldnumber >= fields.size()) return {};
    return fields[Fieldnumber];
}

QString TCSVReader::GetValue(const QString& Fieldname, int Linenumber) const {
    const int index = FieldIndex(Fieldname);
    if (index == -1) return {};
    return GetValue(index, Linenumber);
}

void TCSVReader::CopytoGrid(StringGrid& Grid) {
    const int fields = Fieldscount();
    const int lines = Linescount();
    Grid.setColCount(fields);
    Grid.setRowCount(lines);
    if (fAddNumbersColumn) {
        // The extra column at the left holds the line numbers and moves each field one column to
        // the right.
        Grid.setColCount(Grid.ColCount() + 1);
        Grid.setFixedCols(1);
    } else {
        Grid.setFixedCols(0);
    }
    // Without a line the grid still keeps one row: nothing of an earlier table may stay in it.
    if (lines == 0)
        for (int c = 0; c < Grid.ColCount(); ++c) Grid.setCells(c, 0, QString());
    const bool numbers = fAddNumbersColumn;
    for (int r = 0; r < lines; ++r) {
        // Row 0 is left without a number, so the number shown is the same one GetValue() takes as
        // Linenumber.
        if (numbers && r > 0) Grid.setCells(0, r, QString::number(r));
        for (int f = 0; f < fields; ++f) {
            QString value = GetValue(f, r);
            const int col = numbers ? f + 1 : f;
            if (fBeforeCopytoGrid) {
                // The handler is called through a copy, so it may replace or clear
                // OnBeforeCopyToGrid while it runs.
                const TCSVReaderValueToGrid handler = fBeforeCopytoGrid;
                handler(r, col, value);
            }
            Grid.setCells(col, r, value);
        }
    }
}

void TCSVReader::Clear() {
    fErrors.clear();
    ClearLines();
    fSource.clear();
}

void TCSVReader::ClearLines() {
    fLines.clear();
    fLineSources.clear();
}

int TCSVReader::SourceLine(int Linenumber) const {
    if (Linenumber < 0 || static_cast<std::size_t>(Linenumber) >= fLineSources.size()) return -1;
    return fLineSources[static_cast<std::size_t>(Linenumber)];
}

void TCSVReader::ParseSource() {
    ClearLines();
    fErrors.clear();
    // A handler may reload or clear the reader; the bound is checked anew.
    for (qsizetype i = 0; i < fSource.size(); ++i) {
        // Handlers and error texts get the source index, which counts blank lines; SourceLine()
        // leads from a parsed line back to it.
        fActRow = static_cast<std::int32_t>(i);
        std::optional<QStringList> fields = SplitLine(fSource[i]);
        if (fields) {
            fLines.push_back(std::move(*fields));
            fLineSources.push_back(static_cast<int>(i));
        } else {
            fErrors.append(QStringLiteral("Line %1").arg(i));
        }
    }
    if (fGrid != nullptr) CopytoGrid(*fGrid);
}

// Positions P and I count from 1, as in the description of the format.
std::optional<QStringList> TCSVReader::SplitLine(QString line) {
    // Tested even when TrimBlanks is off, so a line of blanks or tabs alone never becomes a
    // record.
    if (trim_low(line).isEmpty()) return std::nullopt;
    QStringList list;
    if (fTrimBlanks) line = trim_low(line);
    const QChar Q = fQuoteDelimiter;
    const QChar C = fCommaSeparator;
    const qsizetype L = line.size();
    auto at = [&line](qsizetype pos) { return line[pos - 1]; };  // 1 <= pos <= L
    qsizetype P = 1;
    while (P <= L) {
        // Only blanks before a field are skipped here: "a ; b" gives "a " and "b". This must come
        // before the quote test, or a quote after a blank would count as plain text.
        if (fTrimBlanks)
            while (P <= L && at(P) == u' ') ++P;
        const bool quoted = P <= L && at(P) == Q;
        if (quoted) ++P;
        const QStringView R = QStringView(line).mid(P - 1);
        const qsizetype RL = R.size();
        auto r_at = [&R](qsizetype pos) { return R[pos - 1]; };  // 1 <= pos <= RL
        // N is the length of the field. Without an end mark it stays at the rest of the line,
        // which covers the last field and a quote that is never closed.
        qsizetype N = RL;
        for (qsizetype I = 1; I <= RL; ++I) {
            if (!quoted) {
                if (r_at(I) == C) {
                    N = I - 1;
                    break;
                }
                continue;
            }
            // Inside quotes a separator is plain text unless a quote stands right before it.
            if (I + 1 <= RL && r_at(I) == Q && r_at(I + 1) == C) {
                // The pair before decides whether this quote is a doubled one.
                const qsizetype J = I == 1 ? I : I - 1;
                const bool doubled = r_at(J) == Q && r_at(J + 1) == Q;
                if (!doubled) {
                    N = I - 1;
                    break;
                }
            }
            // The closing quote of the last field has no separator after it.
            if (I == RL && r_at(I) == Q) {
                N = I - 1;
                break;
            }
        }
        QString value = line.mid(P - 1, N);
        if (quoted) value = shrink_quotes(value, Q);
        bool add = true;
        if (fAddValue) {
            const int col = static_cast<int>(list.size()) + 1;
            // Names come from the first parsed line; while that line is being split itself, the
            // name is empty.
            const QString name = fActRow < 1 ? QString() : GetValue(col - 1, 0);
            // A copy, so the handler may replace itself.
            const TCSVReaderAddValue handler = fAddValue;
            handler(fActRow, col, name, value, add);
        }
        if (add) list.append(value);
        // Steps over the field and the one character that ended it. For ab;c P goes from 1 to 4,
        // the c. For "ab";c it goes from 2 to 5, which is still the separator, so the next line
        // takes one more step.
        P += N + 1;
        if (quoted && P <= L && at(P) == C) ++P;
    }
    return list;
}

int TCSVReader::FieldIndex(const QString& name) const {
    if (fLines.empty()) return -1;
    const QStringList& names = fLines.front();
    // With duplicate names the first one wins.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (same_text(names[i], name)) return static_cast<int>(i);
    return -1;
}
