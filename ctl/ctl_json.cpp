#include "ctl/ctl_json.h"

#include "config/konfig_block.h"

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
    QJsonObject o{{QStringLiteral("date"), iso_date(when)},
                  {QStringLiteral("time"), when.time},
                  {QStringLiteral("wind_direction"), view.WR},
                  {QStringLiteral("wind_speed"), view.values.wind_speed}};
    // Each facade's brightness at its three levels.
    for (int z = 0; z < kKonfigZones; ++z)
        o.insert(QStringLiteral("sun_") + row_abbreviation(z).toLower(),
                 view.values.sun[static_cast<std::size_t>(z / 3)]);
    static const std::array<const char*, 5> reports = {"rain", "service_north", "service_east",
                                                       "service_south", "service_west"};
    for (std::size_t i = 0; i < reports.size(); ++i)
        o.insert(QLatin1String(reports[i]), view.values.reported(i));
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
