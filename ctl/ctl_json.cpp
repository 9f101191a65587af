#include "ctl/ctl_json.h"

#include "config/konfig_layout.h"

#include <array>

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
        case FrameEvent::Skipped:
            break;
    }
    return "skipped";
}
