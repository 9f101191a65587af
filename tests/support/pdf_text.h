#pragma once
// The text of a PDF as pdftotext (poppler-utils) reads it, without blanks
// and line ends: the extraction places them by its own measure, between a
// table's cells and inside them.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

inline QString squeezed(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

inline QString pdf_text(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("pdftotext failed");
    return squeezed(QString::fromUtf8(p.readAllStandardOutput()));
}
