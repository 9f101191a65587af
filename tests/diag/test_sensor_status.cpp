/*
 * Checks how a seven-byte sensor status record turns into display texts and then into a
 * semicolon-separated CSV row. Most tests build a record from decimal strings, pass it through
 * make_sensor_view and compare the resulting texts; the row tests hand that view to sensor_csv_row
 * with a timestamp. Header and row are pinned separately, so a column added or moved has to change
 * in both. The last test also covers the rows of xcode_csv_row, which end in the same date and
 * time fields.
 */
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/text_file.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

namespace {

// Bytes in record order: wind direction, wind speed, sun north, east, south and west, then the
// report bits. Each text must be a number from 0 to 255: the cast keeps only the low eight bits,
// and toInt turns unreadable text into 0.
T_tele_get_sensorstatus record(const std::array<const char*, 7>& texts) {
    T_tele_get_sensorstatus r;
    for (std::size_t i = 0; i < texts.size(); ++i)
        r.Data[i] = static_cast<std::uint8_t>(QString::fromLatin1(texts[i]).toInt());
    r.empfangen = true;
    return r;
}

}  // namespace

TEST(SensorStatus, ShowsReceivedValues) {
    const SensorView v = make_sensor_view(record({"5", "12", "40", "3", "0", "17", "144"}));
    EXPECT_EQ(v.WR, QStringLiteral("Süd"));
    EXPECT_EQ(v.Windspeed, QStringLiteral("12"));
    // Each of the four sun bytes fills three neighbouring fields, so 40, 3, 0, 17 become twelve
    // texts.
    const std::array<QString, 12> sun = {"40", "40", "40", "3",  "3",  "3",
                                         "0",  "0",  "0",  "17", "17", "17"};
    EXPECT_EQ(v.SO, sun);
    // 144 is 128 + 16: the rain bit and the fourth report, south.
    const std::array<QString, 5> reports = {"Ja", "Nein", "Nein", "Ja", "Nein"};
    EXPECT_EQ(v.Meldung, reports);
}

TEST(SensorStatus, ReportBits) {
    struct Case {
        const char* byte;
        std::array<QString, 5> expected;
    };
    // The reports sit in the top five bits, highest first. 7 sets just the three low bits and must
    // report nothing; 248 is 128 + 64 + 32 + 16 + 8, so all five say "Ja".
    const Case cases[] = {
        {"7", {"Nein", "Nein", "Nein", "Nein", "Nein"}},
        {"248", {"Ja", "Ja", "Ja", "Ja", "Ja"}},
        {"128", {"Ja", "Nein", "Nein", "Nein", "Nein"}},
        {"64", {"Nein", "Ja", "Nein", "Nein", "Nein"}},
        {"32", {"Nein", "Nein", "Ja", "Nein", "Nein"}},
        {"16", {"Nein", "Nein", "Nein", "Ja", "Nein"}},
        {"8", {"Nein", "Nein", "Nein", "Nein", "Ja"}},
        {"0", {"Nein", "Nein", "Nein", "Nein", "Nein"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make_sensor_view(record({"1", "0", "0", "0", "0", "0", c.byte})).Meldung,
                  c.expected)
            << c.byte;
}

TEST(SensorStatus, WindDirectionNames) {
    const std::pair<int, const char*> cases[] = {
        {0, "Fehler WF"}, {1, "Nord"}, {2, "Nord-Ost"},  {3, "Ost"}, {4, "Süd-Ost"}, {5, "Süd"},
        {6, "Süd-West"},  {7, "West"}, {8, "Nord-West"}, {9, ""},    {255, ""},      {-1, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(wind_direction_name(code), QString::fromUtf8(text)) << code;
    EXPECT_EQ(make_sensor_view(record({"0", "0", "0", "0", "0", "0", "0"})).WR,
              QStringLiteral("Fehler WF"));
    // Code 0 has its own fault text, while a code above 8 gives an empty one.
    EXPECT_EQ(make_sensor_view(record({"9", "0", "0", "0", "0", "0", "0"})).WR, QString());
}

TEST(SensorStatus, HeaderHas21ExactFields) {
    const QString expected = QStringLiteral(
        "Windrichtung;Windstärke [km/h];"
        "Wert Sonne NO [klx];Wert Sonne NM [klx];Wert Sonne NU [klx];"
        "Wert Sonne OO [klx];Wert Sonne OM [klx];Wert Sonne OU [klx];"
        "Wert Sonne SO [klx];Wert Sonne SM [klx];Wert Sonne SU [klx];"
        "Wert Sonne WO [klx];Wert Sonne WM [klx];Wert Sonne WU [klx];"
        "Regenmeldung;Servicemeldung Nord;Servicemeldung Ost;Servicemeldung Süd;"
        "Servicemeldung West;Datum;Uhrzeit");
    EXPECT_EQ(sensor_csv_header(), expected);
    // 2 wind fields, 12 sun, 5 reports, date and time.
    EXPECT_EQ(sensor_csv_header().split(u';').size(), 21);
}

TEST(SensorStatus, CsvRow) {
    const Timestamp when{QStringLiteral("15.12.2026"), QStringLiteral("10:11:12")};
    EXPECT_EQ(
        sensor_csv_row(make_sensor_view(record({"5", "12", "40", "3", "0", "17", "144"})), when),
        QStringLiteral("Süd;12;40;40;40;3;3;3;0;0;0;17;17;17;Ja;Nein;Nein;Ja;Nein;"
                       "15.12.2026;10:11:12"));
    const QString unknown_wind =
        sensor_csv_row(make_sensor_view(record({"9", "1", "2", "3", "4", "5", "0"})), when);
    // An unknown direction leaves its field empty but keeps the separator, so the other columns
    // don't shift: 20 separators still make 21 fields.
    EXPECT_TRUE(unknown_wind.startsWith(u';'));
    EXPECT_EQ(unknown_wind.count(u';'), 20);
}

// The date of a CSV row as Windows-1252 can hold it: the locale's own where
// it can; Latin digits in the locale's order and separators; else ISO.
TEST(SensorStatus, CsvDatesThatWindows1252CannotHold) {
    // Day and month differ and have one digit, so a swapped order or a padding zero shows.
    const QDate day(2027, 1, 2);
    const struct {
        const char* locale;
        const char* written;
    } cases[] = {
        {"de_DE", "02.01.27"}, {"en_US", "1/2/27"},     {"ar_EG", "2/1/2027"},
        {"fa_IR", "2027/1/2"}, {"bg_BG", "2027-01-02"}, {"ko_KR", "27. 1. 2."},
    };
    const SensorView view = make_sensor_view(record({"5", "12", "40", "3", "0", "17", "144"}));
    const XcodeShown code{QStringLiteral("u----uuuo"), QStringLiteral("Wind stark"),
                          QStringLiteral("Nord Oben")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        const Timestamp when{locale.toString(day, QLocale::ShortFormat), "10:11:12", day};
        // The leading separator pins the start of the date field; without it "11/2/27" would also
        // end in "1/2/27".
        const QByteArray tail = QByteArray(";") + c.written + ";10:11:12";
        EXPECT_TRUE(to_windows1252(sensor_csv_row(view, when)).endsWith(tail))
            << sensor_csv_row(view, when).toStdString();
        EXPECT_TRUE(to_windows1252(xcode_csv_row(code, when)).endsWith(tail))
            << xcode_csv_row(code, when).toStdString();
    }
}
