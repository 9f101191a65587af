#pragma once
// What the page "Sensorstatus" shows of a sensor status telegram, and the
// rows of the continuous sensor test's CSV log.

#include "link/konvert.h"
#include "link/telegramme.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Masks of the report byte, in the order of the five report fields:
// rain, service north, east, south, west.
constexpr std::array<int, 5> SENSOR_REPORT_BITS = {0x80, 0x40, 0x20, 0x10, 0x08};

// "Fehler WF", "Nord", ..., "Nord-West" for codes 0 to 8, empty otherwise.
QString wind_direction_name(int code);

// The error memory's text for codes 0, 1 and 2; other codes have none.
std::optional<QString> error_code_text(int code);

// "Ja" when any bit of mask is set in report, "Nein" otherwise.
QString report_text(int report, int mask);

// The reading's values as the controller sent them.
struct SensorValues {
    std::uint8_t direction = 0;  // 0 a fault of the vane, 1 to 8 north clockwise
    std::uint8_t wind_speed = 0;
    std::array<std::uint8_t, 4> sun{};  // klx, one per facade: north, east, south, west
    std::uint8_t report = 0;            // SENSOR_REPORT_BITS
    bool reported(std::size_t i) const { return (report & SENSOR_REPORT_BITS[i]) != 0; }
};

struct SensorView {
    QString WR;                      // Edit_WR
    QString Windspeed;               // Edit_Windspeed
    std::array<QString, 12> SO;      // Edit_SO_NO, _NM, _NU, _OO, ... _WU
    std::array<QString, 5> Meldung;  // Edit_Regenmeldung, Edit_Service_Nord, _Ost, _Süd, _West
    SensorValues values;
};

SensorView make_sensor_view(const T_tele_get_sensorstatus& record);
// The readings as zk3ctl's JSON names them: wind_direction, wind_speed,
// sun_no ... sun_wu, rain, service_north ... service_west.
QJsonObject sensor_values_json(const SensorView& view);

// 21 fields joined by ";".
QString sensor_csv_header();
QString sensor_csv_row(const SensorView& view, const Timestamp& when);
