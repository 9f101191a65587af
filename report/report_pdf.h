#pragma once
// The service report as a PDF: A4, German, page numbers, drawn with Qt GUI's
// own QPdfWriter (no Qt Print Support, which the Windows build lacks). It
// needs a QGuiApplication.

#include "files/file_errors.h"
#include "report/service_report.h"

#include <QByteArray>

QByteArray report_pdf_bytes(const QString& title, const std::vector<ReportSection>& sections);
// The PDF and the JSON beside it, each written whole; raises EInOutError.
void save_service_report(const QString& pdf_path, const ReportInput& input);
