#pragma once
// The service report as a PDF: A4, German, page numbers, drawn with Qt GUI's
// own QPdfWriter (no Qt Print Support, which the Windows build lacks). It
// needs a QGuiApplication.

#include "files/file_pair.h"
#include "report/service_report.h"

#include <QByteArray>

#include <optional>

QByteArray report_pdf_bytes(const QString& title, const std::vector<ReportSection>& sections);
// The PDF and the JSON beside it, written as one (see write_file_pair):
// nothing when both are in place, otherwise the message naming the file.
// Check both names with refused_report_files first.
std::optional<QString> save_service_report(const QString& pdf_path, const ReportInput& input,
                                           const RenameFile& rename = rename_file);
