#pragma once
// X-codes as the reception endurance test shows and logs them: the code's
// six hexadecimal digits, its nine output letters, the kind of command and
// the configuration row it belongs to.

#include "link/konvert.h"
#include "link/telegramme.h"

#include <QString>

#include <array>
#include <cstdint>

// Row codes of the configuration last received, rows NO ... WU, RE.
using sensor_codes_t = std::array<QString, 13>;

// Names of the 13 rows, "Nord Oben" ... "West Unten", "Regen extra".
const std::array<QString, 13>& row_names();

// Hex of c2, c1, c0, two upper-case digits each ("010056").
QString xcode_text(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2);

// A1 to A9 from a six-digit X-code text: "+" 3, "o" 2, "u" 1, "-" 0.
QString xcode_letters(const QString& code);

// The kind of command by the last digit; empty for a digit without one.
QString xcode_kind(const QString& code);

// Name of the last row whose entry agrees in the first five digits;
// empty entries never match; "unbekannt" when none does.
QString xcode_row_name(const QString& code, const sensor_codes_t& sensor_codes);

struct XcodeShown {
    QString letters;   // Edit_empfangX
    QString kind;      // Edit_befehl
    QString row_name;  // Edit_Sensor
};

XcodeShown make_xcode_shown(const T_tele_xcode& record, const sensor_codes_t& sensor_codes);

// 5 fields joined by ";".
QString xcode_csv_header();
QString xcode_csv_row(const XcodeShown& shown, const Timestamp& when);
// The line for MemoEmpfang; the row name comes before the kind here.
QString xcode_log_line(const XcodeShown& shown, const Timestamp& when);
