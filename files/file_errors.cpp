#include "files/file_errors.h"

#include <QDir>

#include <cerrno>

EInOutError::EInOutError(int error_number, const QString& message)
    : std::runtime_error(message.toStdString()), error_number_(error_number), message_(message) {}

QString io_error_text(int error_number) {
    switch (error_number) {
        case ENOENT:
            return QStringLiteral("Datei nicht gefunden");
        case ENOTDIR:
            return QStringLiteral("Pfad nicht gefunden");
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("Dateizugriff verweigert");
        case ENOSPC:
            return QStringLiteral("Disk voll");
        case EISDIR:
            return QStringLiteral("Ist ein Ordner");
        case ENAMETOOLONG:
            return QStringLiteral("Dateiname zu lang");
        case EEXIST:
            return QStringLiteral("Die Datei gibt es schon");
        case kNotRegularFile:
            return QStringLiteral("Keine gewöhnliche Datei");
        case kNotAFileThere:
            return QStringLiteral("Es gibt dort schon etwas, das keine Datei ist");
        default:
            return QStringLiteral("E/A-Fehler %1").arg(error_number);
    }
}

void raise_io_error(int error_number) {
    throw EInOutError(error_number, io_error_text(error_number));
}

void raise_file_error(int error_number, const QString& path) {
    if (error_number != kNotRegularFile) raise_io_error(error_number);
    throw EInOutError(error_number, io_error_text(error_number) + QStringLiteral(": ") +
                                        QDir::toNativeSeparators(path));
}
