#pragma once
// The text of a PDF as pdftotext (poppler-utils) reads it, without blanks
// and line ends: the extraction places them by its own measure, between a
// table's cells and inside them.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <optional>

inline QString squeezed(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Why a PDF's text cannot be read here: the Windows tests run under Wine,
// whose CreateProcess starts no Linux program, and pdftotext is one.
inline const char* const kNoPdfToText =
    "pdftotext cannot be started (under Wine, CreateProcess starts no Linux program)";

// nullopt where pdftotext cannot be started; a text naming the failure when
// it cannot read the file.
inline std::optional<QString> pdf_text(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForStarted(30000)) return std::nullopt;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("pdftotext failed");
    return squeezed(QString::fromUtf8(p.readAllStandardOutput()));
}
