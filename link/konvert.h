#pragma once
// Small conversions: a byte in hex, and the date and time of the program's clock.

#include <QDate>
#include <QString>

#include <functional>

// Two upper-case hexadecimal digits of the low byte.
QString hex2(int value);

// Date and time as the logs and CSV rows write them.
struct Timestamp {
    QString date;  // the system's short date format
    QString time;  // "hh:mm:ss"
    QDate day{};   // the same day, for ISO 8601 where no locale's form will do
};
using Clock = std::function<Timestamp()>;
Timestamp system_now();
