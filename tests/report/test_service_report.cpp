// The service report: its PDF's text as pdftotext reads it, and the JSON
// beside it, for a controller that answered and for one that stayed silent.

#include "config/konfig_block.h"
#include "files/text_file.h"
#include "report/report_pdf.h"
#include "sim/controller_model.h"
#include "support/fixed_time.h"
#include "support/pdf_text.h"
#include "support/qt_print.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

T_tele_get_sensorstatus sensor_record(const sim_sensorstatus_t& s) {
    T_tele_get_sensorstatus r;
    for (std::size_t i = 0; i < s.size(); ++i) r.Data[i] = static_cast<std::uint8_t>(s[i]);
    return r;
}

class ServiceReportTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    ReportInput input;
    SensorCheck check{[] {}, [] { return kFixedTime; }};
    QString pdf = qEnvironmentVariableIsSet("ZK3_REPORT_KEEP")
                      ? qEnvironmentVariable("ZK3_REPORT_KEEP")
                      : dir.filePath(QStringLiteral("bericht.pdf"));

    void SetUp() override {
        input.made = kFixedTime;
        input.fields = {QStringLiteral("Erika Muster"), QStringLiteral("Schule Süd"),
                        QStringLiteral("Windrad getauscht")};
        input.tool_version = QStringLiteral("1.0");
        input.port = QStringLiteral("COM1  /dev/pts/7");
        input.link = {.requests = 40, .answers = 38, .crc_wrong = 1, .unanswered = 2};
    }
    void answered() {
        sim_konfig_t k = ControllerModel::default_konfig();
        k[41 + 4] = 77;  // OM's sun threshold
        k[95] = 0x80;    // Ethernet
        konfig_block_t block{};
        for (std::size_t i = 0; i < 96; ++i) block[i] = k[i];
        input.readings.version = QStringLiteral("ZK3 V1.07");
        input.readings.error_code = 2;
        input.readings.konfig = block;
        input.readings.sensor = sensor_record({5, 12, 40, 3, 0, 17, 0x90});
        input.readings.sensor_time = kFixedTime;
    }
    // nullopt where pdftotext cannot be started.
    std::optional<QString> text() {
        save_service_report(pdf, input);
        return pdf_text(pdf);
    }
};

TEST_F(ServiceReportTest, ThePdfHoldsWhatTheControllerSaidAndTheCheck) {
    answered();
    check.start({.wind_kmh = 10, .step_seconds = 1});
    T_tele_get_sensorstatus windy = sensor_record({1, 20, 40, 40, 40, 40, 0});
    check.reading(windy);  // Windrad passed
    check.skip(QStringLiteral("Fahne fehlt"));
    for (int i = 0; i < 5 * 20; ++i) check.tick();  // the rest run out
    input.check = &check;
    RunSummary run;
    run.test = QStringLiteral("Empfangsdauertest");
    run.file = QStringLiteral("/daten/empfang.csv");
    run.started = kFixedTime;
    run.ticks = 20 * 3725;
    run.requests = 1;
    run.answers = 1;
    run.rows = 51;
    run.codes = 51;
    run.counts = {{QStringLiteral("Nord Oben"), 50}, {QStringLiteral("unbekannt"), 1}};
    input.runs = {run};
    input.file = ReportKonfigFile{QStringLiteral("/daten/schule.txt"), false, {}};
    input.file->block = *input.readings.konfig;
    input.file->block[94] = 11;

    const std::optional<QString> text_read = text();
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    for (const char* expected :
         {"Servicebericht ZK3",
          "Datum und Uhrzeit: 15.12.2026 10:11:12",
          "Techniker: Erika Muster",
          "Anlage: Schule Süd",
          "Notiz: Windrad getauscht",
          "Programm: ZK3 Konfig 1.0",
          "Port: COM1 /dev/pts/7",
          "Programmversion der ZK3: ZK3 V1.07",
          "Code 2: Windfahnen Fehler",
          "SW Sturm Alle Fassaden: 55 km/h, aktiv: Ja",
          "VZ Wind [s]: 10",
          "Ethernet: Ja",
          "Datei dieser Sitzung (geladen): /daten/schule.txt, die ZK3 hält eine andere "
          "Konfiguration (1 Unterschied)",
          "Stand: 15.12.2026 10:11:12",
          "Windrichtung Süd",
          "Sonne Nord [klx] 40",
          "Service Süd Ja",
          "Durchgeführt: 15.12.2026 10:11:12",
          "Windrad bestanden mind. 10 km/h 20 km/h 20 km/h 0",
          "Windfahne übersprungen",
          "Notiz zu Windfahne: Fahne fehlt",
          "Regen nicht bestanden",
          "Sonne West nicht bestanden",
          "Empfangsdauertest, Datei /daten/empfang.csv, Start 15.12.2026 10:11:12, Dauer 01:02:05",
          "Anfragen 1, Antworten 1, ohne Antwort 0, Zeilen geschrieben 51, Zeilen verloren 0",
          "X-Codes (51): Nord Oben 50, unbekannt 1",
          "Bytes übersprungen 40 38 1 0 0 2 0",
          "Unterschrift Techniker",
          "Seite 1 von 2",
          "Seite 2 von 2"})
        EXPECT_TRUE(t.contains(squeezed(QString::fromUtf8(expected)))) << expected << "\n"
                                                                       << t.toStdString();
    // Every row of the configuration with its values as read back.
    const char* rows[] = {"NO Nord Oben + - - - - - u 0 0 Ja Ja 50 5 10 Ja 40",
                          "NM Nord Mitte 0 - - - - - u 0 0 Ja Ja 50 5 10 Ja 40",
                          "NU Nord Unten u - - - - - u 0 0 Ja Ja 50 5 10 Ja 40",
                          "OM Ost Mitte - 0 - - - - u 0 0 Ja Ja 77 5 10 Ja 40",
                          "WU West Unten - - - u - - u 0 0 Ja Ja 50 5 10 Ja 40",
                          "RE Regen Extra - - - - + + u 0 0 Ja"};
    for (const char* row : rows)
        EXPECT_TRUE(t.contains(squeezed(QString::fromUtf8(row)))) << row << "\n" << t.toStdString();
    for (int r = 0; r < kKonfigRows; ++r)
        EXPECT_TRUE(t.contains(squeezed(row_abbreviation(r) + row_caption(r)))) << r;

    const QJsonObject json =
        QJsonDocument::fromJson(read_file_bytes(dir.filePath(QStringLiteral("bericht.json"))))
            .object();
    EXPECT_EQ(json["controller_version"]["text"].toString(), "ZK3 V1.07");
    EXPECT_EQ(json["error_memory"]["code"].toInt(), 2);
    EXPECT_EQ(json["konfig"]["rows"][4]["sun_threshold_kmh"].toInt(), 0);
    EXPECT_EQ(json["konfig"]["rows"][4]["sun_threshold_klx"].toInt(), 77);
    EXPECT_EQ(json["konfig"]["rows"][12]["outputs"].toString(), "- - - - + + u 0 0");
    EXPECT_EQ(json["konfig"]["rows"][0]["outputs"].toString(), "+ - - - - - u 0 0");
    EXPECT_EQ(json["sensor_check"]["steps"][1]["verdict"].toString(), "übersprungen");
    EXPECT_FALSE(json["sensor_check"]["all_passed"].toBool());
    EXPECT_EQ(json["runs"][0]["xcode_counts"]["Nord Oben"].toInt(), 50);
    EXPECT_EQ(json["link"]["crc_wrong"].toInt(), 1);
    EXPECT_EQ(json["technician"].toString(), "Erika Muster");
}

TEST_F(ServiceReportTest, ASilentControllerIsStatedNotLeftBlank) {
    input.fields.note.clear();
    const std::optional<QString> text_read = text();
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    EXPECT_TRUE(t.contains(squeezed(QStringLiteral("Programmversion der ZK3: keine Antwort"))))
        << t.toStdString();
    EXPECT_TRUE(t.contains(squeezed(QStringLiteral("Fehlerspeicher keine Antwort"))));
    EXPECT_TRUE(
        t.contains(squeezed(QStringLiteral("gelesen keine Antwort Sensorwerte keine Antwort"))));
    EXPECT_EQ(t.count(QStringLiteral("keineAntwort")), 4) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Notiz")));
    EXPECT_TRUE(t.contains(QStringLiteral("Sensorprüfungnichtdurchgeführt"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("DauertestsdieserSitzungkeine")));
    const QJsonObject json =
        QJsonDocument::fromJson(read_file_bytes(dir.filePath(QStringLiteral("bericht.json"))))
            .object();
    for (const char* read : {"controller_version", "error_memory", "konfig", "sensor_status"}) {
        EXPECT_FALSE(json[read]["answered"].toBool()) << read;
        EXPECT_EQ(json[read]["status"].toString(), "keine Antwort") << read;
    }
}

TEST_F(ServiceReportTest, TheSessionsFileIsComparedWithWhatTheControllerHolds) {
    const struct {
        const char* name;
        bool answer;
        bool saved;
        std::vector<std::size_t> changed;  // bytes of the file that differ
        const char* line;
    } cases[] = {
        {"the same",
         true,
         false,
         {},
         "(geladen): /daten/a.txt, die ZK3 hält dieselbe Konfiguration"},
        {"two fields differ",
         true,
         true,
         {94, 41 + 4},
         "(gespeichert): /daten/a.txt, die ZK3 hält eine andere Konfiguration (2 Unterschiede)"},
        {"no answer",
         false,
         false,
         {},
         "(geladen): /daten/a.txt, Vergleich nicht möglich: keine Antwort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input = {};
        if (c.answer) answered();
        ReportKonfigFile file{QStringLiteral("/daten/a.txt"), c.saved, {}};
        if (c.answer) file.block = *input.readings.konfig;
        for (std::size_t i : c.changed) ++file.block[i];
        input.file = file;

        const QString expected =
            QStringLiteral("Datei dieser Sitzung ") + QString::fromUtf8(c.line);
        const std::vector<ReportSection> sections = report_sections(input);
        ASSERT_EQ(sections[2].title, QStringLiteral("Konfiguration, von der ZK3 gelesen"));
        EXPECT_EQ(sections[2].after.constLast(), expected);
        const QJsonObject konfig = report_json(input)[QStringLiteral("konfig")].toObject();
        EXPECT_EQ(konfig[QStringLiteral("answered")].toBool(), c.answer);
        EXPECT_EQ(konfig[QStringLiteral("file")][QStringLiteral("compare")].toString(),
                  expected.mid(expected.indexOf(QStringLiteral(", ")) + 2));
        EXPECT_EQ(konfig[QStringLiteral("file")][QStringLiteral("saved")].toBool(), c.saved);
    }
}

TEST(ServiceReportFiles, TheJsonGoesBesideThePdf) {
    EXPECT_EQ(report_json_path(QStringLiteral("/a/b.pdf")), "/a/b.json");
    EXPECT_EQ(report_json_path(QStringLiteral("/a/b.PDF")), "/a/b.json");
    EXPECT_EQ(report_json_path(QStringLiteral("/a/bericht")), "/a/bericht.json");
}

}  // namespace
