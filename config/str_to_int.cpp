/*
 * Turns decimal text into an int in one pass over the characters and reports each refused text by
 * throwing the one exception type.
 */
#include "config/str_to_int.h"

#include <limits>

EConvertError::EConvertError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text).toStdString()),
      message_(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text)) {}

int StrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Refuses empty, blank-only and sign-only texts.
    if (i == n) throw EConvertError(text);
    long long value = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') throw EConvertError(text);
        value = value * 10 + (c.unicode() - u'0');
        // One above the maximum is let through so that -2147483648 can still get its sign;
        // stopping here also keeps long digit runs from overflowing value.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            throw EConvertError(text);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw EConvertError(text);
    return static_cast<int>(value);
}
