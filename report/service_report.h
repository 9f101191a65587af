#pragma once
// The service report's content, once for the PDF and the JSON beside it:
// what the controller is and holds, whether its sensors work, and what the
// session's tests and line showed. QtCore only.

#include "diag/endurance_test.h"
#include "diag/sensor_check.h"
#include "files/file_errors.h"
#include "link/konvert.h"
#include "link/link_figures.h"
#include "report/report_reader.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Stated wherever the controller left a request unanswered.
inline const QString kKeineAntwort = QStringLiteral("keine Antwort");

struct ReportFields {
    QString technician;
    QString site;
    QString note;
};

// A configuration file loaded or saved in this session.
struct ReportKonfigFile {
    QString path;
    bool saved = false;  // saved, else loaded
    konfig_block_t block{};
};

struct ReportInput {
    Timestamp made;
    ReportFields fields;
    QString tool_version;
    QString port;  // "COM1  /dev/ttyUSB0", or why there is none
    ReportReadings readings;
    std::optional<ReportKonfigFile> file;
    const SensorCheck* check = nullptr;  // nothing when none was run
    std::vector<RunSummary> runs;
    LinkCounts link;
};

// A part of the report: a heading, lines of text, a table whose first row
// is its header, and lines below the table.
struct ReportSection {
    QString title;
    QStringList lines;
    std::vector<QStringList> table;
    QStringList after;
};

std::vector<ReportSection> report_sections(const ReportInput& input);
QJsonObject report_json(const ReportInput& input);

// "Servicebericht <site>, <date> <time>"
QString report_title(const ReportInput& input);
// The JSON file beside the PDF: the same name with ".json".
QString report_json_path(const QString& pdf_path);
// Writes the JSON whole beside; raises EInOutError.
void save_report_json(const QString& pdf_path, const ReportInput& input);
