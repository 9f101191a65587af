#pragma once
// TCSVReader: reads delimited text, one record per line, into a table of
// field texts, and can copy that table into a StringGrid.
//
// Line and field numbers count from 0. Blank source lines give no parsed line
// but an error text "Line <source index>". Line 0 is the first non-blank
// line; when the text has a header, it holds the field names.

#include "files/file_errors.h"
#include "files/string_grid.h"

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Called for every value while a line is split. Value may be changed;
// clearing AddValue drops it. col counts the values already kept, plus one.
using TCSVReaderAddValue =
    std::function<void(int row, int col, const QString& Fieldname, QString& Value, bool& AddValue)>;
// Called for every cell before it is written into the grid; Value may be changed.
using TCSVReaderValueToGrid = std::function<void(int row, int col, QString& Value)>;

class TCSVReader : public QObject {
    Q_OBJECT

  public:
    explicit TCSVReader(QObject* AOwner);
    ~TCSVReader() override;

    QChar QuoteDelimiter() const { return fQuoteDelimiter; }
    void setQuoteDelimiter(QChar value) { fQuoteDelimiter = value; }
    QChar CommaSeparator() const { return fCommaSeparator; }
    void setCommaSeparator(QChar value) { fCommaSeparator = value; }
    // Not owned; it must outlive its binding. Every parse refreshes it.
    StringGrid* Grid() const { return fGrid; }
    void setGrid(StringGrid* value) { fGrid = value; }
    bool AddNumbersColumn() const { return fAddNumbersColumn; }
    void setAddNumbersColumn(bool value) { fAddNumbersColumn = value; }
    bool TrimBlanks() const { return fTrimBlanks; }
    void setTrimBlanks(bool value) { fTrimBlanks = value; }
    const TCSVReaderAddValue& OnAddValue() const { return fAddValue; }
    void setOnAddValue(TCSVReaderAddValue value) { fAddValue = std::move(value); }
    const TCSVReaderValueToGrid& OnBeforeCopyToGrid() const { return fBeforeCopytoGrid; }
    void setOnBeforeCopyToGrid(TCSVReaderValueToGrid value) {
        fBeforeCopytoGrid = std::move(value);
    }

    // Stored for the owner only; loading neither sets nor reads it.
    QString Filename() const { return fFilename; }
    void setFilename(const QString& value) { fFilename = value; }

    int Errorcount() const;
    int Linescount() const;
    // -1 when there is no parsed line.
    int Fieldscount() const;
    // The fields of line 0; nothing when there is no parsed line.
    std::optional<QStringList> Fieldnames() const;
    // Index of the source line that gave a parsed line; -1 when there is none.
    int SourceLine(int Linenumber) const;

    // Line breaks: CR LF, LF or CR; a break at the very end starts no line.
    void LoadFromString(const QString& Text);
    // The file is 8-bit text in Windows-1252 (a UTF-8 or UTF-16 byte-order
    // mark is honoured). A file that cannot be read raises EInOutError and
    // leaves the reader as it was.
    void LoadFromFilename(const QString& Filename);

    // Empty text where the line or the field does not exist.
    QString GetValue(int Fieldnumber, int Linenumber) const;
    QString GetValue(const QString& Fieldname, int Linenumber) const;

    void CopytoGrid(StringGrid& Grid);
    // Source, table and errors; the bound grid keeps its cells.
    void Clear();

  private:
    friend class TCSVReaderTestPeer;

    void ClearLines();
    void ParseSource();
    std::optional<QStringList> SplitLine(QString line);
    // First field of line 0 equal to name, A-Z compared without case; -1 if none.
    int FieldIndex(const QString& name) const;

    QString fFilename;
    std::vector<QStringList> fLines;
    std::vector<int> fLineSources;  // source index of each parsed line
    QStringList fSource;
    QStringList fErrors;
    QChar fQuoteDelimiter{u'"'};
    QChar fCommaSeparator{u';'};
    bool fAddNumbersColumn = false;
    StringGrid* fGrid = nullptr;
    bool fTrimBlanks = true;
    TCSVReaderAddValue fAddValue;
    TCSVReaderValueToGrid fBeforeCopytoGrid;
    std::int32_t fActRow = 0;
};
