#include "diag/xcode.h"

#include "config/konfig_layout.h"
#include "files/text_file.h"

#include <QStringList>

namespace {

// Indexed by two bits: 0 is '-', the low bit alone 'u', the high bit alone 'o', both '+'.
constexpr char kOutputLetter[4] = {'-', 'u', 'o', '+'};

// The two letters of one hex digit, high bits first; "??" for a non-digit.
QString digit_letters(QChar digit) {
    // The digit 9 is binary 1001, so its halves 10 and 01 give "ou".
    bool ok = false;
    const int v = QString(digit).toInt(&ok, 16);
    if (!ok) return QStringLiteral("??");
    return QString(QLatin1Char(kOutputLetter[(v >> 2) & 3])) + QLatin1Char(kOutputLetter[v & 3]);
}

}  // namespace

// Filled once, on the first call. Index 12 is set apart from the loop, so the captions of the rows
// have to fit below it.
const std::array<QString, 13>& row_names() {
    static const std::array<QString, 13> names = [] {
        std::array<QString, 13> n;
        for (int row = 0; row < kKonfigRows; ++row)
            n[static_cast<std::size_t>(row)] = row_caption(row);
        n[12] = QStringLiteral("Regen extra");  // the reception test writes it so
        return n;
    }();
    return names;
}

QString xcode_text(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
    return hex2(c2) + hex2(c1) + hex2(c0);
}

// Skips the first digit and takes one letter from the second and two from each of the other four,
// nine in all: "010013" gives "u-----u-+". A code of any other length gives an empty text.
QString xcode_letters(const QString& code) {
    if (code.size() != 6) return {};
    // A1 is the low half of d2; the high half of c2 holds no output.
    QString letters = digit_letters(code[1]).mid(1);
    for (qsizetype i = 2; i < 6; ++i) letters += digit_letters(code[i]);
    return letters;
}

// Only the last digit counts, in either case of letter; a digit without a meaning here gives an
// empty text.
QString xcode_kind(const QString& code) {
    if (code.isEmpty()) return {};
    switch (code.back().toUpper().unicode()) {
        case u'3':
            return QStringLiteral("Service");
        case u'5':
            return QStringLiteral("Sonne hell");
        case u'1':
            return QStringLiteral("Sonne dunkel");
        case u'9':
            return QStringLiteral("Regen");
        case u'D':
            return QStringLiteral("Kein Regen");
        case u'7':
            return QStringLiteral("Wind schwach");
        case u'6':
            return QStringLiteral("Wind stark");
        default:
            return {};
    }
}

// Compares the first five digits only, since the sixth tells the kind: one stored code thus
// recognises every command of its row. The search runs to the end, so if several entries match,
// the last one gives the name. The index in sensor_codes is also the index in row_names().
QString xcode_row_name(const QString& code, const sensor_codes_t& sensor_codes) {
    const QString head = code.left(5);
    QString name;
    for (std::size_t k = 0; k < sensor_codes.size(); ++k) {
        const QString& entry = sensor_codes[k];
        if (entry.isEmpty()) continue;
        if (entry.left(5) == head) name = row_names()[k];
    }
    return name.isEmpty() ? QStringLiteral("unbekannt") : name;
}

XcodeShown make_xcode_shown(const T_tele_xcode& record, const sensor_codes_t& sensor_codes) {
    const QString code = xcode_text(record.Data[0], record.Data[1], record.Data[2]);
    return {xcode_letters(code), xcode_kind(code), xcode_row_name(code, sensor_codes)};
}

QString xcode_csv_header() {
    return QStringLiteral("Empfangener Code;Befehlsart;Bekannter Code;Datum;Uhrzeit");
}

QString xcode_csv_row(const XcodeShown& shown, const Timestamp& when) {
    return QStringList{u'|' + shown.letters + u'|', shown.kind, shown.row_name,
                       csv_date(when.date, when.day), when.time}
        .join(u';');
}

// Here the row name comes before the kind, the other way round from the CSV row.
QString xcode_log_line(const XcodeShown& shown, const Timestamp& when) {
    return QStringLiteral("Protkoll empfangen: ") + u'|' + shown.letters + u'|' +
           QStringLiteral(" ,") + shown.row_name + u',' + shown.kind + u',' + when.date +
           QStringLiteral(": Uhrzeit = ") + when.time;
}
