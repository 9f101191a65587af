#pragma once
// Readable QString values in failure messages. Every test file includes it,
// so all of them print QString the same way. Rectangles and sizes too.

#include <QRect>
#include <QSize>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline std::ostream& operator<<(std::ostream& os, const QSize& s) {
    return os << s.width() << 'x' << s.height();
}

inline std::ostream& operator<<(std::ostream& os, const QRect& r) {
    return os << r.size() << '+' << r.x() << '+' << r.y();
}
