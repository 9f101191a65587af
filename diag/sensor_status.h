#pragma once
// What the page "Sensorstatus" shows of a sensor status telegram, and the
// rows of the continuous sensor test's CSV log.

#include "config/str_to_int.h"
#include "link/konvert.h"
#include "link/telegramme.h"

#include <QString>

#include <array>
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

struct SensorView {
    QString WR;                      // Edit_WR
    QString Windspeed;               // Edit_Windspeed
    std::array<QString, 12> SO;      // Edit_SO_NO, _NM, _NU, _OO, ... _WU
    std::array<QString, 5> Meldung;  // Edit_Regenmeldung, Edit_Service_Nord, _Ost, _Süd, _West
};

// Throws EConvertError when text 0 or 6 is not a whole number.
SensorView make_sensor_view(const T_tele_get_sensorstatus& record);

// 21 fields joined by ";".
QString sensor_csv_header();
QString sensor_csv_row(const SensorView& view, const Timestamp& when);
