/*
 * Turns bytes 0 to 6 of a sensor status telegram into German display texts, and those into a CSV
 * row or JSON. make_sensor_view comes first: it keeps the raw numbers beside the texts, and row
 * and JSON are built from its result without going back to the telegram. Header and row are
 * separate lists that agree by position alone, so a field added to one must be added to the other
 * at the same place.
 */
#include "diag/sensor_status.h"

#include "config/konfig_layout.h"
#include "files/text_file.h"

#include <QStringList>

QString wind_direction_name(int code) {
    static const std::array<QString, 9> names = {
        QStringLiteral("Fehler WF"), QStringLiteral("Nord"),    QStringLiteral("Nord-Ost"),
        QStringLiteral("Ost"),       QStringLiteral("Süd-Ost"), QStringLiteral("Süd"),
        QStringLiteral("Süd-West"),  QStringLiteral("West"),    QStringLiteral("Nord-West")};
    // Tested while still signed: a negative code cast to size_t would become a huge index.
    if (code < 0 || code >= static_cast<int>(names.size())) return {};
    return names[static_cast<std::size_t>(code)];
}

std::optional<QString> error_code_text(int code) {
    static const std::array<QString, 3> texts = {QStringLiteral("Kein Fehler"),
                                                 QStringLiteral("Flash Fehler"),
                                                 QStringLiteral("Windfahnen Fehler")};
    // No value instead of an empty text, so a caller can tell an unknown code from a known one.
    if (code < 0 || code >= static_cast<int>(texts.size())) return std::nullopt;
    return texts[static_cast<std::size_t>(code)];
}

QString report_text(int report, int mask) {
    return (report & mask) != 0 ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

SensorView make_sensor_view(const T_tele_get_sensorstatus& record) {
    const auto& d = record.Data;
    SensorView v;
    // Byte 0 is the direction, 1 the wind, 2 to 5 the sun of north, east, south and west, 6 the
    // report bits.
    v.values.direction = d[0];
    v.values.wind_speed = d[1];
    for (std::size_t facade = 0; facade < 4; ++facade) v.values.sun[facade] = d[2 + facade];
    v.values.report = d[6];
    v.WR = wind_direction_name(d[0]);
    v.Windspeed = QString::number(d[1]);
    // One brightness per facade, shown at all three levels.
    for (std::size_t facade = 0; facade < 4; ++facade)
        for (std::size_t level = 0; level < 3; ++level)
            v.SO[facade * 3 + level] = QString::number(d[2 + facade]);
    // A report of 0x90 is 0x80 + 0x10, so fields 0 (rain) and 3 (service south) read "Ja", the
    // others "Nein".
    for (std::size_t i = 0; i < SENSOR_REPORT_BITS.size(); ++i)
        v.Meldung[i] = report_text(d[6], SENSOR_REPORT_BITS[i]);
    return v;
}

QString sensor_csv_header() {
    QStringList fields = {QStringLiteral("Windrichtung"), QStringLiteral("Windstärke [km/h]")};
    for (int zone = 0; zone < kKonfigZones; ++zone)
        fields << QStringLiteral("Wert Sonne %1 [klx]").arg(row_abbreviation(zone));
    fields << QStringLiteral("Regenmeldung") << QStringLiteral("Servicemeldung Nord")
           << QStringLiteral("Servicemeldung Ost") << QStringLiteral("Servicemeldung Süd")
           << QStringLiteral("Servicemeldung West") << QStringLiteral("Datum")
           << QStringLiteral("Uhrzeit");
    return fields.join(u';');
}

QString sensor_csv_row(const SensorView& view, const Timestamp& when) {
    // 2 + 12 + 5 + 2 = 21 fields, in the header's order.
    QStringList fields = {view.WR, view.Windspeed};
    for (const QString& s : view.SO) fields << s;
    for (const QString& s : view.Meldung) fields << s;
    fields << csv_date(when.date, when.day) << when.time;
    return fields.join(u';');
}

QJsonObject sensor_values_json(const SensorView& view) {
    QJsonObject o{{QStringLiteral("wind_direction"), view.WR},
                  {QStringLiteral("wind_speed"), view.values.wind_speed}};
    // Each facade's brightness at its three levels.
    for (int z = 0; z < kKonfigZones; ++z)
        o.insert(QStringLiteral("sun_") + row_abbreviation(z).toLower(),
                 view.values.sun[static_cast<std::size_t>(z / 3)]);
    // Same order as SENSOR_REPORT_BITS, since reported(i) picks its mask by this index.
    static const std::array<const char*, 5> reports = {"rain", "service_north", "service_east",
                                                       "service_south", "service_west"};
    for (std::size_t i = 0; i < reports.size(); ++i)
        o.insert(QLatin1String(reports[i]), view.values.reported(i));
    return o;
}
