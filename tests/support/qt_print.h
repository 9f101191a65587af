#pragma once
// Readable QString values in failure messages. Every test file includes it,
// so all of them print QString the same way.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
