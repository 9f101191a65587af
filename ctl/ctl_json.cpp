/*
 * Turns times, sensor views and frame events into the values of zk3ctl's JSON objects.
 * stamp_json() adds the common keys to an object without replacing those it already has.
 */
#include "ctl/ctl_json.h"

#include "config/konfig_layout.h"
#include "zk3_version.h"

#include <array>
#include <cstdlib>

QString ctl_tool_text() {
    return QStringLiteral("zk3ctl " ZK3_VERSION);
}

QString iso_offset_time(const QDateTime& when) {
    // The offset is in seconds: -12600 gives 210 minutes and so "-03:30". The sign is taken from
    // the offset itself, because abs() drops it.
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    // The wall-clock time stays as it is. The pattern writes no offset, so it is appended by hand,
    // and UTC ends in "+00:00" rather than "Z".
    return when.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void stamp_json(QJsonObject& object, const QDateTime& at, const QJsonValue& port,
                const QString& unit) {
    const auto add = [&object](const QString& key, const QJsonValue& value) {
        if (!object.contains(key)) object.insert(key, value);
    };
    add(QStringLiteral("at"), iso_offset_time(at));
    add(QStringLiteral("port"), port);
    add(QStringLiteral("tool"), ctl_tool_text());
    if (!unit.isEmpty()) add(QStringLiteral("unit"), unit);
}

// "12" becomes 12 and "007" becomes 7, while "3.5", an empty text and a number too large for an
// int stay text.
QJsonValue number_or_text(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? QJsonValue(n) : QJsonValue(text);
}

QString iso_date(const Timestamp& when) {
    return when.day.toString(Qt::ISODate);
}

QJsonObject sensor_json(const SensorView& view, const Timestamp& when) {
    QJsonObject o = sensor_values_json(view);
    // insert() replaces, so the date and time of the stamp win over keys of the same name from the
    // view.
    o.insert(QStringLiteral("date"), iso_date(when));
    o.insert(QStringLiteral("time"), when.time);
    return o;
}

const char* event_key(FrameEvent event) {
    switch (event) {
        case FrameEvent::Sent:
            return "sent";
        case FrameEvent::Received:
            return "received";
        case FrameEvent::CrcWrong:
            return "crc_wrong";
        case FrameEvent::TooShort:
            return "too_short";
        case FrameEvent::CutOff:
            return "cut_off";
        // Leaves the switch for the return below, which also serves a value outside the enum.
        case FrameEvent::Skipped:
            break;
    }
    return "skipped";
}
