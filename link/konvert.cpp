#include "link/konvert.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <cerrno>
#include <limits>

EConvertError::EConvertError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text).toStdString()),
      message_(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text)) {}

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

int StrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n) throw EConvertError(text);
    long long value = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') throw EConvertError(text);
        value = value * 10 + (c.unicode() - u'0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            throw EConvertError(text);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw EConvertError(text);
    return static_cast<int>(value);
}

QString hex2(int value) {
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

Timestamp system_now() {
    const QDateTime now = QDateTime::currentDateTime();
    return {QLocale::system().toString(now.date(), QLocale::ShortFormat),
            now.time().toString(QStringLiteral("hh:mm:ss")), now.date()};
}

QString stamped(const QString& text, const Timestamp& when) {
    return text + when.date + QStringLiteral(": Uhrzeit = ") + when.time;
}
