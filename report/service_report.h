#pragma once
// The service report's content, once for the PDF and the JSON beside it:
// first what the owner wants to know (the site, who did what, the verdict,
// what was changed), then the appendix with the controller's full state, the
// session's tests and the line, each code with its legend. QtCore only.

#include "diag/endurance_test.h"
#include "diag/sensor_check.h"
#include "files/file_errors.h"
#include "link/konvert.h"
#include "link/link_figures.h"
#include "report/report_reader.h"
#include "report/visit_konfigs.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Stated wherever the controller left a request unanswered.
inline const QString kKeineAntwort = QStringLiteral("keine Antwort");

struct ReportFields {
    QString technician;
    QString site;  // may hold several lines (an address)
    QString note;  // may hold several lines
    QString customer;
    QString order;
    QString unit;  // the controller's serial or inventory number, as typed
};

// A configuration file loaded or saved in this session.
struct ReportKonfigFile {
    QString path;
    bool saved = false;  // saved, else loaded
    konfig_block_t block{};
    bool from_history = false;  // loaded from "Verlauf"
};

struct ReportInput {
    Timestamp made;
    ReportFields fields;
    QString tool_version;
    QString port;  // "COM1" or the device, or why there is none
    ReportReadings readings;
    std::optional<ReportKonfigFile> file;
    const SensorCheck* check = nullptr;  // nothing when none was run
    std::vector<RunSummary> runs;
    LinkCounts link;
    VisitChanges changes;
};

// A part of the report: a heading, lines of text (a line may hold line
// breaks), a table whose first row is its header, and lines below the table.
struct ReportSection {
    enum class Kind {
        Title,       // the report's heading, first
        Part,        // a heading of its own
        Signatures,  // each line a place to sign
        Appendix,    // begins a new page
    };
    QString title;
    QStringList lines;
    std::vector<QStringList> table;
    QStringList after;
    Kind kind = Kind::Part;
};

std::vector<ReportSection> report_sections(const ReportInput& input);
QJsonObject report_json(const ReportInput& input);

// "Servicebericht <the site's first line>, <dd.mm.yyyy>": the PDF's title
// and its footer.
QString report_title(const ReportInput& input);
// The JSON file beside the PDF: the same name with ".json".
QString report_json_path(const QString& pdf_path);
QByteArray report_json_bytes(const ReportInput& input);

// Why the report may not go to PDF_PATH, with its JSON beside: the first
// refusal of either name (see refused_pair_target), PDF first; nothing when
// both may be written.
std::optional<QString> refused_report_files(const QString& pdf_path, bool may_replace,
                                            const QString& refusal);
// The two names, PDF first, of which those that exist.
QStringList existing_report_files(const QString& pdf_path);

// The name a new report is offered under:
// "Servicebericht_<the site's first line>_<yyyy-MM-dd>.pdf", the site with
// every character that a file name cannot hold as "_", at most 60 of them.
QString suggested_report_name(const QString& site, const QDate& day);

// The date as the report writes it, whatever the system's locale: "04.01.2027".
QString german_date(const Timestamp& when);
// ISO 8601 with the local offset: "2027-01-04T18:20:29+01:00".
QString iso_time(const Timestamp& when);
