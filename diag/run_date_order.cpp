#include "diag/run_date_order.h"

#include "files/text_file.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

using Bytes = QByteArrayView;

QString text_of(Bytes b) {
    return from_windows1252(b.toByteArray());
}

std::optional<std::int64_t> day_number(const DateParts& p, DateOrder order) {
    int y = 0, m = 0, d = 0;
    switch (order) {
        case DateOrder::YMD:
            y = p.n[0], m = p.n[1], d = p.n[2];
            break;
        case DateOrder::DMY:
            d = p.n[0], m = p.n[1], y = p.n[2];
            break;
        case DateOrder::MDY:
            m = p.n[0], d = p.n[1], y = p.n[2];
            break;
    }
    const int year_digits = order == DateOrder::YMD ? p.digits[0] : p.digits[2];
    if (year_digits <= 2) y += 2000;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

QString order_text(const DateParts& p, DateOrder order) {
    const QList<QByteArray> seps = p.shape.split('|');
    const QString year = QString(order == DateOrder::YMD ? p.digits[0] : p.digits[2], u'J');
    QStringList parts;
    switch (order) {
        case DateOrder::YMD:
            parts = {year, QStringLiteral("MM"), QStringLiteral("TT")};
            break;
        case DateOrder::DMY:
            parts = {QStringLiteral("TT"), QStringLiteral("MM"), year};
            break;
        case DateOrder::MDY:
            parts = {QStringLiteral("MM"), QStringLiteral("TT"), year};
            break;
    }
    return parts[0] + text_of(seps.value(0)) + parts[1] + text_of(seps.value(1)) + parts[2];
}

// The order of day and month in this system's short date.
DateOrder system_order() {
    const QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'M'), y = f.indexOf(u'y');
    if (y >= 0 && y < m && y < d) return DateOrder::YMD;
    return m >= 0 && d >= 0 && m < d ? DateOrder::MDY : DateOrder::DMY;
}

}  // namespace

std::optional<DateParts> date_parts(Bytes b) {
    DateParts p;
    qsizetype i = 0;
    for (int g = 0; g < 3; ++g) {
        const qsizetype from = i;
        while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i - from < 4)
            p.n[g] = p.n[g] * 10 + (b[i++] - '0');
        p.digits[g] = static_cast<int>(i - from);
        if (p.digits[g] == 0) return std::nullopt;
        if (g == 2) break;
        const qsizetype sep = i;
        while (i < b.size() && (b[i] < '0' || b[i] > '9') && i - sep < 2) ++i;
        if (i == sep) return std::nullopt;
        p.shape += b.sliced(sep, i - sep).toByteArray();
        p.shape += '|';
    }
    // Anything after the year that is not a digit is the locale's (an era, a dot).
    if (i < b.size() && b[i] >= '0' && b[i] <= '9') return std::nullopt;
    p.shape += p.digits[0] == 4 ? "Y" : "y";
    return p;
}

std::uint32_t DateTable::index(Bytes text) {
    const auto it = index_.constFind(text.toByteArray());
    if (it != index_.constEnd()) return *it;
    const auto i = static_cast<std::uint32_t>(texts_.size());
    index_.insert(text.toByteArray(), i);
    texts_.push_back(text.toByteArray());
    return i;
}

void DateTable::decide(QString& order, QString& reason) {
    days_.assign(texts_.size(), std::nullopt);
    Parts parts(texts_.size());
    std::map<QByteArray, std::vector<std::uint32_t>> by_shape;
    for (std::uint32_t i = 0; i < texts_.size(); ++i) {
        parts[i] = date_parts(texts_[i]);
        if (parts[i]) by_shape[parts[i]->shape].push_back(i);
    }
    QStringList orders, reasons;
    for (const auto& [shape, members] : by_shape) {
        const auto choice = choose(parts, shape, members);
        if (!choice) continue;
        const auto& [chosen, why] = *choice;
        for (std::uint32_t i : members) days_[i] = day_number(*parts[i], chosen);
        orders << order_text(*parts[members.front()], chosen);
        reasons << why;
    }
    order = orders.join(QStringLiteral(", "));
    reason = reasons.join(QStringLiteral(", "));
}

QString DateTable::text(std::uint32_t i) const {
    return text_of(texts_[i]);
}

std::optional<std::pair<DateOrder, QString>> DateTable::choose(
    const Parts& parts, const QByteArray& shape, const std::vector<std::uint32_t>& members) const {
    std::vector<DateOrder> candidates;
    if (shape.endsWith('Y'))
        candidates = {DateOrder::YMD};
    else
        candidates = {DateOrder::DMY, DateOrder::MDY};
    std::vector<DateOrder> readable;
    for (DateOrder o : candidates) {
        const bool all = std::all_of(members.begin(), members.end(), [&](std::uint32_t i) {
            return day_number(*parts[i], o).has_value();
        });
        if (all) readable.push_back(o);
    }
    if (readable.empty()) return std::nullopt;
    if (candidates.size() == 1) return {{readable.front(), QStringLiteral("Jahr vorn")}};
    if (readable.size() == 1)
        return {{readable.front(), QStringLiteral("ein Wert über 12 ist der Tag")}};
    const std::int64_t dmy = steps_cost(parts, shape, DateOrder::DMY);
    const std::int64_t mdy = steps_cost(parts, shape, DateOrder::MDY);
    if (dmy != mdy)
        return {{dmy < mdy ? DateOrder::DMY : DateOrder::MDY,
                 QStringLiteral("aus der Folge der Tage")}};
    return {{system_order() == DateOrder::MDY ? DateOrder::MDY : DateOrder::DMY,
             QStringLiteral("nicht eindeutig, wie auf diesem System")}};
}

std::int64_t DateTable::steps_cost(const Parts& parts, const QByteArray& shape,
                                   DateOrder order) const {
    std::int64_t cost = 0;
    for (std::size_t k = 1; k < sequence_.size(); ++k) {
        const auto& a = parts[sequence_[k - 1]];
        const auto& b = parts[sequence_[k]];
        if (!a || !b || a->shape != shape || b->shape != shape) continue;
        const auto da = day_number(*a, order), db = day_number(*b, order);
        if (!da || !db) continue;
        cost += std::min<std::int64_t>(std::abs(*db - *da - 1), 400);
    }
    return cost;
}
