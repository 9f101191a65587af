#include "link/konvert.h"

#include <QDateTime>
#include <QLocale>

QString hex2(int value) {
    // The mask keeps the result at two digits: 5 gives 05 and -1 gives FF.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

Timestamp system_now() {
    const QDateTime now = QDateTime::currentDateTime();
    return {QLocale::system().toString(now.date(), QLocale::ShortFormat),
            now.time().toString(QStringLiteral("hh:mm:ss")), now.date()};
}
