// The service report: page 1 for the owner and the appendix, as pdftotext
// reads them, and the JSON beside it, for a visit that changed a field and
// found a fault, and for a controller that stayed silent.

#include "config/konfig_layout.h"
#include "files/text_file.h"
#include "report/report_pdf.h"
#include "sim/controller_model.h"
#include "support/pdf_text.h"
#include "support/qt_print.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

const QDate kDay(2026, 12, 15);
// The date stands here twice, as text and as a QDate. The report has to use the QDate, since the
// text's form depends on the locale.
const Timestamp kMade{QStringLiteral("15.12.26"), QStringLiteral("10:11:12"), kDay};
// Row 4 is Ost Mitte, the OM of the configuration table and rows[4] in the JSON.
constexpr std::size_t kSunOM = konfig_offset::sun_threshold(4);

// Narrows the simulator's values to the bytes of the record that the report reads.
T_tele_get_sensorstatus sensor_record(const sim_sensorstatus_t& s) {
    T_tele_get_sensorstatus r;
    for (std::size_t i = 0; i < s.size(); ++i) r.Data[i] = static_cast<std::uint8_t>(s[i]);
    return r;
}

konfig_block_t default_block() {
    const sim_konfig_t k = ControllerModel::default_konfig();
    konfig_block_t block{};
    for (std::size_t i = 0; i < 96; ++i) block[i] = static_cast<std::uint8_t>(k[i]);
    return block;
}

// Leaves requests, answers, rows and codes at their defaults; a test that reads them sets them
// itself. The ticks count 20 to the second.
RunSummary run_summary(const char* test, const char* file, std::uint64_t ticks) {
    RunSummary run;
    run.test = QString::fromUtf8(test);
    run.file = QString::fromUtf8(file);
    run.started = kMade;
    run.ticks = ticks;
    return run;
}

// Each test starts with the filled-in form and a controller that has not answered. answered() and
// checked() add the readings and the sensor check; after that a test looks at the sections
// directly or saves the pair and reads it back.
class ServiceReportTest : public ::testing::Test {
  protected:
    // Stands before pdf because the initializer of pdf takes its path from here, and members are
    // initialized in the order of declaration.
    QTemporaryDir dir;
    ReportInput input;
    // The second function is the check's clock. It is fixed at kMade, so run_at in the JSON can be
    // compared like the other times.
    SensorCheck check{[] {}, [] { return kMade; }};
    // With the variable set, the PDF goes to that path and outlives the temporary directory, so it
    // can be looked at after the run.
    QString pdf = qEnvironmentVariableIsSet("ZK3_REPORT_KEEP")
                      ? qEnvironmentVariable("ZK3_REPORT_KEEP")
                      : dir.filePath(QStringLiteral("bericht.pdf"));

    void SetUp() override {
        input.made = kMade;
        input.fields = {.technician = QStringLiteral("Erika Muster"),
                        .site = QStringLiteral("Schule Süd\nHauptstraße 1\n12345 Musterstadt"),
                        .note = QStringLiteral("Windrad getauscht\nFahne bestellt"),
                        .customer = QStringLiteral("Stadt Musterstadt, Herr Beispiel"),
                        .order = QStringLiteral("A-2026-117"),
                        .unit = QStringLiteral("INV 4711")};
        input.tool_version = QStringLiteral("1.0");
        input.port = QStringLiteral("/dev/pts/7");
        input.link = {.requests = 40, .answers = 38, .crc_wrong = 1, .unanswered = 2};
        // Not recorded is a state of its own: the report must not claim that nothing was changed.
        input.changes.known = VisitChanges::Known::NotRecorded;
    }
    // The controller answered everything; OM's sun threshold went from 50 to 77.
    void answered() {
        konfig_block_t before = default_block();
        konfig_block_t after = before;
        // The first of two differences from the block before; with byte 95 below they make the two
        // rows of the table of changes.
        after[kSunOM] = 77;
        after[95] = 0x80;  // Ethernet
        input.readings.version = QStringLiteral("ZK3 V1.07");
        input.readings.error_code = 2;
        input.readings.konfig = after;
        // In order: direction 5 (Süd), speed 12, then the sun values, of which 40 is Nord Oben, 3
        // Ost Oben and 17 the sun_wu of the JSON. From the last byte, 0x90, the report reads rain
        // and service south.
        input.readings.sensor = sensor_record({5, 12, 40, 3, 0, 17, 0x90});
        input.readings.sensor_time = kMade;
        // A block read before the first sending makes the old values known, and the
        // acknowledgement makes the change count as confirmed. Without the first call there would
        // be nothing to compare with.
        VisitKonfigs visit;
        visit.received(before);
        visit.sent(after);
        visit.acknowledged();
        input.changes = visit_changes(visit.konfigs());
    }
    // The vane skipped with a note, the wheel passed, the rest ran out.
    void checked() {
        // One second per step and no waiting for an answer, so 20 ticks end a step.
        check.start({.wind_kmh = 10, .step_seconds = 1, .answer_wait_ticks = 0});
        const T_tele_get_sensorstatus calm = sensor_record({1, 10, 40, 40, 40, 40, 0});
        check.reading(calm);  // the start value
        // The wheel has to show at least 20 km/h, as its row in the PDF says. It started at 10, so
        // exactly 20 just passes.
        check.reading(sensor_record({1, 20, 40, 40, 40, 40, 0}));
        // Applies to the step now running. The wheel has passed by then, so it is the vane that is
        // skipped.
        check.skip(QStringLiteral("Fahne fehlt"));
        // The readings no longer move, so each remaining step runs out its 20 ticks and fails. The
        // loop ends because the ticks end the steps; the readings alone would not.
        while (check.running()) {
            check.reading(calm);
            for (int i = 0; i < 20; ++i) check.tick();
        }
        // The input holds a pointer, so later changes to check show in the report as well.
        input.check = &check;
    }
    std::optional<QString> save() { return save_service_report(pdf, input); }
    // nullopt where pdftotext cannot be started.
    std::optional<QString> text() {
        // An empty result means that both files were written, so this is checked even where the
        // PDF cannot be read afterwards.
        EXPECT_FALSE(save());
        return pdf_text(pdf);
    }
    // Reads the file on disk, so save() or text() has to come first. A missing or broken file
    // gives an empty object, on which the checks for values fail.
    QJsonObject json() const {
        return QJsonDocument::fromJson(read_file_bytes(report_json_path(pdf))).object();
    }
};

// Blanks are squeezed out of the expected text because the PDF's text comes without them. A phrase
// is thus found across line wraps and table cells, whatever the spacing on the page.
void expect_in(const QString& text, const std::vector<const char*>& expected) {
    for (const char* e : expected)
        EXPECT_TRUE(text.contains(squeezed(QString::fromUtf8(e)))) << e << "\n"
                                                                   << text.toStdString();
}

TEST_F(ServiceReportTest, PageOneSaysWhatWasFoundAndChanged) {
    answered();
    checked();
    const std::vector<ReportSection> sections = report_sections(input);
    // The tests reach the sections of page 1 by index: title, result, changes, note, signatures,
    // then the start of the appendix.
    ASSERT_EQ(sections[0].kind, ReportSection::Kind::Title);
    const QStringList head = sections[0].lines;
    EXPECT_EQ(head, (QStringList{QStringLiteral("Datum: 15.12.2026, 10:11 Uhr"),
                                 QStringLiteral("Anlage: Schule Süd\nHauptstraße 1\n12345 "
                                                "Musterstadt"),
                                 QStringLiteral("Kunde: Stadt Musterstadt, Herr Beispiel"),
                                 QStringLiteral("Auftrag: A-2026-117"),
                                 QStringLiteral("Techniker: Erika Muster"),
                                 QStringLiteral("Steuerung: ZK3 V1.07, Seriennr./Inventarnr.: "
                                                "INV 4711")}));
    EXPECT_EQ(sections[1].title, "Ergebnis");
    // Rain and the four sun sides make five failed steps, and the entry in the error memory is the
    // sixth fault. The skipped vane counts as not checked, not as a fault, and the passed wheel is
    // not named.
    EXPECT_EQ(sections[1].lines[0],
              "6 Mängel: Regen; Sonne Nord; Sonne Ost; Sonne Süd; Sonne West; Fehlerspeicher: "
              "Windfahnen Fehler (Code 2) (nicht geprüft: Windfahne)");
    EXPECT_EQ(sections[2].title, "Änderungen");
    // Below the heading stand the two changed fields alone; fields with equal values get no row.
    // The Ethernet byte is shown in words rather than as a number.
    EXPECT_EQ(
        sections[2].table,
        (std::vector<QStringList>{{"Einstellung", "vorher", "nachher", "Stand"},
                                  {"Schwellwert Sonne Ost Mitte", "50 klx", "77 klx", "bestätigt"},
                                  {"Ethernet", "nicht aktiv", "aktiv", "bestätigt"}}));
    // The note keeps its lines.
    EXPECT_EQ(sections[3].lines, QStringList{QStringLiteral("Windrad getauscht\nFahne bestellt")});
    EXPECT_EQ(sections[4].kind, ReportSection::Kind::Signatures);
    EXPECT_EQ(sections[5].kind, ReportSection::Kind::Appendix);
}

TEST_F(ServiceReportTest, ThePdfHoldsPageOneAndTheAppendixWithItsLegends) {
    answered();
    checked();
    // 3725 seconds are 1 h, 2 min and 5 s, the 01:02:05 expected below. The directory in the path
    // must not reach the report, just the file's name.
    RunSummary run = run_summary("Empfangsdauertest", "/daten/intern/empfang.csv", 20 * 3725);
    run.requests = 1;
    run.answers = 1;
    run.rows = 51;
    // The 51 codes are the 50 known and the 1 unknown counted below.
    run.codes = 51;
    run.counts = {{QStringLiteral("Nord Oben"), 50}, {QStringLiteral("unbekannt"), 1}};
    input.runs = {run};
    input.file =
        ReportKonfigFile{QStringLiteral("/home/t/.config/ZK3/Verlauf/x.txt"), false, {}, false};
    input.file->block = *input.readings.konfig;
    // One byte apart from what the controller holds, which gives the singular "1 Unterschied".
    input.file->block[94] = 11;

    const std::optional<QString> text_read = text();
    // Skipped rather than failed where the tool is missing; the saving has been checked by then.
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    expect_in(t, {"Servicebericht ZK3",
                  "Datum: 15.12.2026, 10:11 Uhr",
                  "Anlage: Schule Süd Hauptstraße 1 12345 Musterstadt",
                  "Kunde: Stadt Musterstadt, Herr Beispiel",
                  "Auftrag: A-2026-117",
                  "Steuerung: ZK3 V1.07, Seriennr./Inventarnr.: INV 4711",
                  "Ergebnis 6 Mängel: Regen;",
                  "Windrad bestanden",
                  "Windfahne übersprungen Fahne fehlt",
                  "Fehlerspeicher: Windfahnen Fehler (Code 2)",
                  "Schwellwert Sonne Ost Mitte 50 klx 77 klx bestätigt",
                  "Notiz Windrad getauscht Fahne bestellt",
                  "Unterschrift Techniker",
                  "Unterschrift Kunde",
                  "Anhang: die Angaben im Einzelnen",
                  "„u“ (Code 1)",
                  "„SW Sturm“: Schwellwert Sturm",
                  "SW Sturm alle Fassaden: 55 km/h, aktiv: Ja",
                  "VZ Wind: 10 s",
                  "Ethernet: Ja",
                  "Aus einer Konfigurationsdatei geladen, die ZK3 hält eine andere "
                  "Konfiguration (1 Unterschied)",
                  "Stand: 15.12.2026, 10:11 Uhr",
                  "Windrichtung Süd",
                  "Sonne Nord [klx] 40",
                  "Service Süd Ja",
                  "Windrad bestanden mind. 20 km/h 10 km/h 20 km/h 0",
                  "Empfangsdauertest, Datei empfang.csv, Start 15.12.2026, 10:11 Uhr, Dauer "
                  "01:02:05",
                  "X-Codes (51): Nord Oben 50, unbekannt 1",
                  "Programm: ZK3 Konfig 1.0, Port: /dev/pts/7",
                  "Bytes übersprungen 40 38 1 0 0 2 0",
                  "„CRC falsch“: mit falscher Prüfsumme",
                  "Servicebericht Schule Süd, 15.12.2026",
                  "Seite 1 von"});
    // Every row of the configuration with its values as read back.
    expect_in(t, {"NO Nord Oben + - - - - - u 0 0 Ja Ja 50 5 10 Ja 40",
                  "OM Ost Mitte - 0 - - - - u 0 0 Ja Ja 77 5 10 Ja 40",
                  "RE Regen Extra - - - - + + u 0 0 Ja"});
    // Nothing of the technician's machine, and the port once.
    EXPECT_FALSE(t.contains(QStringLiteral("/daten"))) << t.toStdString();
    // Looks for the session file's path, which came in through input.file and is described in the
    // report without its name.
    EXPECT_FALSE(t.contains(QStringLiteral(".config"))) << t.toStdString();
    // The port belongs to the program's line, so a second hit would mean that it is repeated
    // elsewhere.
    EXPECT_EQ(t.count(QStringLiteral("/dev/pts/7")), 1) << t.toStdString();
}

// A site of 5000 characters (one word of them longer than a line) and a
// note of ten lines wrap inside the page; the footer keeps its page number.
TEST_F(ServiceReportTest, LongTextsWrapAndLeaveTheFooterAlone) {
    answered();
    QString site;
    // Ends at 4700 characters or a few more. With the 300 X behind it the text passes 5000 and is
    // cut there, which leaves a last word of more than 280 letters without a place to break.
    for (int i = 0; site.size() < 4700; ++i) site += QStringLiteral("Gebäudeteil %1 ").arg(i);
    site += QString(300, u'X');
    input.fields.site = site.left(5000);
    QStringList note;
    for (int i = 1; i <= 10; ++i) note << QStringLiteral("Zeile %1 der Notiz").arg(i);
    input.fields.note = note.join(u'\n');
    const std::optional<QString> text_read = text();
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    // The whole site has to be there in one piece, so neither the wrapping nor the long word may
    // lose a character.
    EXPECT_TRUE(t.contains(squeezed(QStringLiteral("Anlage: ") + input.fields.site)));
    EXPECT_TRUE(t.contains(squeezed(QStringLiteral("Notiz ") + note.join(u' '))));
    // Page 1 tells the total, and the loop below then looks for the number on each page up to it.
    const QRegularExpressionMatch last =
        QRegularExpression(QStringLiteral("Seite1von(\\d+)")).match(t);
    ASSERT_TRUE(last.hasMatch());
    const int pages = last.captured(1).toInt();
    // With fewer pages the loop would say little about footers on following pages.
    ASSERT_GT(pages, 2);
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(t.contains(QStringLiteral("Seite%1von%2").arg(p).arg(pages))) << p;
    // The footer's title gives way to the page number.
    EXPECT_TRUE(t.contains(QStringLiteral("ServiceberichtGebäudeteil0Gebäudeteil1")));
    // The body writes the site after "Anlage:", so this phrase could come just from a footer whose
    // title was not shortened.
    EXPECT_FALSE(t.contains(squeezed(QStringLiteral("Servicebericht ") + input.fields.site)));
}

TEST_F(ServiceReportTest, ALineAtAPageBreakIsWrittenOnItsPageAlone) {
    answered();
    // A note long enough to run over page 1 into the next one.
    QStringList note;
    for (int i = 1; i <= 150; ++i)
        note << QStringLiteral("Zeile %1 der Notiz").arg(i, 3, 10, QChar(u'0'));
    input.fields.note = note.join(u'\n');
    const std::optional<QString> text_read = text();
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    // A line drawn on both sides of the break would count 2, and one lost between the pages 0.
    for (const QString& line : note)
        EXPECT_EQ(text_read->count(squeezed(line)), 1) << line.toStdString();
}

TEST_F(ServiceReportTest, ASilentControllerIsStatedNotLeftBlank) {
    // An empty note leaves out its heading too, which is checked below.
    input.fields.note.clear();
    const std::optional<QString> text_read = text();
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    expect_in(t, {"Steuerung: keine Antwort", "Fehlerspeicher: keine Antwort",
                  "Änderungen: nicht erfasst", "gelesen keine Antwort Sensorwerte keine Antwort",
                  "Kein Mangel festgestellt (Sensorprüfung nicht durchgeführt)",
                  "Dauertests dieser Sitzung keine"});
    // Four hits are the controller, the error memory, the configuration and the sensor values. A
    // fifth would mean that the silence is stated twice for one of them.
    EXPECT_EQ(t.count(QStringLiteral("keineAntwort")), 4) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Notiz")));
    // Comes after text(), which has written the file.
    const QJsonObject j = json();
    // Each of the four readings says for itself that it was not answered, so a program need not
    // conclude it from missing values.
    for (const char* read : {"controller_version", "error_memory", "konfig", "sensor_status"}) {
        EXPECT_FALSE(j[read]["answered"].toBool()) << read;
        EXPECT_EQ(j[read]["status"].toString(), "keine Antwort") << read;
    }
    EXPECT_EQ(j["changes_known"].toString(), "not_recorded");
    // Null says that nothing is known of changes, where an empty array would say that there were
    // none.
    EXPECT_TRUE(j["changes"].isNull());
}

TEST_F(ServiceReportTest, WhatIsSaidOfTheChanges) {
    const struct {
        VisitChanges::Known known;
        bool any;
        const char* line;
        const char* code;
    } cases[] = {
        {VisitChanges::Known::NotRecorded, false, "Änderungen: nicht erfasst", "not_recorded"},
        {VisitChanges::Known::BeforeUnknown, false,
         "Änderungen: vorher unbekannt (vor dem ersten Senden wurde keine Konfiguration von der "
         "ZK3 gelesen)",
         "before_unknown"},
        {VisitChanges::Known::Yes, false, "Änderungen: keine", "yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // No configuration is needed: the sentence follows from the state and the list of changes
        // alone.
        input.changes = {c.known, {}};
        const std::vector<ReportSection> sections = report_sections(input);
        EXPECT_EQ(sections[2].lines, QStringList{QString::fromUtf8(c.line)});
        EXPECT_TRUE(sections[2].table.empty());
        const QJsonObject j = report_json(input);
        EXPECT_EQ(j["changes_known"].toString(), QString::fromLatin1(c.code));
        // The array is there for BeforeUnknown and Yes even when it is empty; NotRecorded gives
        // none.
        EXPECT_EQ(j["changes"].isArray(), c.known != VisitChanges::Known::NotRecorded);
    }
    // The last member is the confirmation, here missing, so the row ends with "nicht bestätigt".
    // The unit is joined to both values.
    input.changes = {VisitChanges::Known::Yes,
                     {{"SW_OO", "Schwellwert Sonne Ost Oben", "50", "60", "klx", false}}};
    const std::vector<ReportSection> sections = report_sections(input);
    // With a change to show, the table takes the place of the sentence; one of the two is empty in
    // each case here.
    EXPECT_TRUE(sections[2].lines.isEmpty());
    EXPECT_EQ(sections[2].table[1],
              (QStringList{"Schwellwert Sonne Ost Oben", "50 klx", "60 klx", "nicht bestätigt"}));
}

// Every key a program reads, with its type; numbers as numbers, times in
// ISO 8601 with the offset.
TEST_F(ServiceReportTest, TheJsonIsForPrograms) {
    answered();
    checked();
    // 20 * 60 ticks are the 60 seconds of duration_s below.
    input.runs = {run_summary("Dauertest", "/x/d.csv", 20 * 60)};
    ASSERT_FALSE(save());
    const QJsonObject j = json();
    // The offset depends on the time zone of the machine, so its form is checked and not its
    // value.
    const QRegularExpression iso(QStringLiteral("^2026-12-15T10:11:12[+-]\\d\\d:\\d\\d$"));
    // The four times come from different places, the report, the reading, the check's clock and
    // the run, but all were set to kMade.
    for (const QJsonValue& at : {j["made_at"], j["sensor_status"]["read_at"],
                                 j["sensor_check"]["run_at"], j["runs"][0]["start"]})
        EXPECT_TRUE(iso.match(at.toString()).hasMatch()) << at.toString().toStdString();
    EXPECT_EQ(j["date"].toString(), "2026-12-15");
    EXPECT_EQ(j["sensor_status"]["date"].toString(), "2026-12-15");
    const QRegularExpression clock(QStringLiteral("^10:11:12[+-]\\d\\d:\\d\\d$"));
    for (const QJsonValue& at : {j["time"], j["sensor_status"]["time"]})
        EXPECT_TRUE(clock.match(at.toString()).hasMatch()) << at.toString().toStdString();
    // The type is what counts here: even an order or unit made of digits has to stay text.
    for (const char* text :
         {"technician", "site", "customer", "order", "unit", "note", "tool_version", "port"})
        EXPECT_TRUE(j[text].isString()) << text;
    EXPECT_EQ(j["site"].toString(), "Schule Süd\nHauptstraße 1\n12345 Musterstadt");
    EXPECT_EQ(j["unit"].toString(), "INV 4711");

    const QJsonObject sensor = j["sensor_status"].toObject();
    EXPECT_EQ(sensor["wind_direction"].toString(), "Süd");
    // Comparing with a QJsonValue checks the type as well; the text "12" would not be equal to the
    // number 12.
    EXPECT_EQ(sensor["wind_speed"], QJsonValue(12));
    EXPECT_EQ(sensor["sun_no"], QJsonValue(40));
    EXPECT_EQ(sensor["sun_oo"], QJsonValue(3));
    EXPECT_EQ(sensor["sun_wu"], QJsonValue(17));
    EXPECT_EQ(sensor["rain"], QJsonValue(true));
    EXPECT_EQ(sensor["service_south"], QJsonValue(true));
    EXPECT_EQ(sensor["service_north"], QJsonValue(false));

    // The 77 that answered() wrote at kSunOM.
    EXPECT_EQ(j["konfig"]["rows"][4]["sun_threshold_klx"], QJsonValue(77));
    EXPECT_EQ(j["konfig"]["storm_threshold_kmh"], QJsonValue(55));
    EXPECT_EQ(j["error_memory"]["code"], QJsonValue(2));
    EXPECT_EQ(j["error_memory"]["text"].toString(), "Windfahnen Fehler");

    const QJsonArray steps = j["sensor_check"]["steps"].toArray();
    // Stops on a wrong count, since the steps are read by index below. They keep the order of the
    // check: wheel, vane, then the sensors that ran out.
    ASSERT_EQ(steps.size(), 7);
    EXPECT_EQ(steps[0]["verdict_code"].toString(), "passed");
    EXPECT_EQ(steps[1]["verdict_code"].toString(), "skipped");
    EXPECT_EQ(steps[2]["verdict_code"].toString(), "failed");
    EXPECT_EQ(steps[1]["note"].toString(), "Fahne fehlt");

    EXPECT_EQ(j["changes_known"].toString(), "yes");
    const QJsonArray changes = j["changes"].toArray();
    ASSERT_EQ(changes.size(), 2);
    // Compared as a whole object, so an additional or missing key fails as well as a wrong value.
    EXPECT_EQ(changes[0].toObject(), (QJsonObject{{"field", "SW_OM"},
                                                  {"name", "Schwellwert Sonne Ost Mitte"},
                                                  {"before", 50},
                                                  {"after", 77},
                                                  {"unit", "klx"},
                                                  {"confirmed", true}}));
    EXPECT_EQ(changes[1]["field"].toString(), "CB_ETNET");
    // A switch is given in words, while the threshold before it has numbers.
    EXPECT_EQ(changes[1]["after"].toString(), "aktiv");

    // The directory is cut off here as in the PDF.
    EXPECT_EQ(j["runs"][0]["file"].toString(), "d.csv");
    EXPECT_EQ(j["runs"][0]["duration_s"], QJsonValue(60));
    EXPECT_EQ(j["link"]["crc_wrong"], QJsonValue(1));
}

// The system's locale gives Timestamp::date its form; the report keeps its own.
TEST_F(ServiceReportTest, TheDatesAreGermanWhateverTheLocale) {
    // Day and month can be mistaken for each other in this date, so a wrong order in the report
    // would show.
    const QDate day(2027, 1, 4);
    for (const char* name : {"C", "en_US", "ko_KR"}) {
        SCOPED_TRACE(name);
        const QLocale locale(QString::fromLatin1(name));
        QLocale::setDefault(locale);
        // The text changes with the locale while the QDate stays the same, so a report built from
        // the text would differ between the three passes.
        input.made = {locale.toString(day, QLocale::ShortFormat), QStringLiteral("18:20:29"), day};
        input.readings.sensor = sensor_record({5, 12, 40, 3, 0, 17, 0});
        input.readings.sensor_time = input.made;
        EXPECT_EQ(report_title(input), "Servicebericht Schule Süd, 04.01.2027");
        const std::vector<ReportSection> sections = report_sections(input);
        EXPECT_EQ(sections[0].lines[0], "Datum: 04.01.2027, 18:20 Uhr");
        const QJsonObject j = report_json(input);
        EXPECT_TRUE(j["made_at"].toString().startsWith(QStringLiteral("2027-01-04T18:20:29")));
        EXPECT_TRUE(j["sensor_status"]["read_at"].toString().startsWith(
            QStringLiteral("2027-01-04T18:20:29")));
        // The file name has the year first, unlike the title, so files of one site sort by date.
        EXPECT_EQ(suggested_report_name(input.fields.site, day),
                  "Servicebericht_Schule Süd_2027-01-04.pdf");
    }
    // The default locale belongs to the whole process; left alone, later tests would run under
    // ko_KR.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ServiceReportTest, TheSessionsFileIsComparedWithWhatTheControllerHolds) {
    const struct {
        const char* name;
        bool answer;
        // Decides whether the report names the file: a saved one is named, a loaded one is not.
        bool saved;
        bool from_history;
        std::vector<std::size_t> changed;  // bytes of the file that differ
        const char* line;
    } cases[] = {
        {"the same",
         true,
         false,
         false,
         {},
         "Aus einer Konfigurationsdatei geladen, die ZK3 hält dieselbe Konfiguration"},
        {"two fields differ",
         true,
         true,
         false,
         {94, kSunOM},
         "Als Datei gespeichert: a.txt, die ZK3 hält eine andere Konfiguration (2 Unterschiede)"},
        {"from the history",
         true,
         false,
         true,
         {},
         "Aus dem Verlauf geladen, die ZK3 hält dieselbe Konfiguration"},
        {"no answer",
         false,
         false,
         false,
         {},
         "Aus einer Konfigurationsdatei geladen, Vergleich nicht möglich: keine Antwort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the pass before has set. Otherwise the case without an answer would still
        // hold the readings of the case before it.
        input = {};
        if (c.answer) answered();
        ReportKonfigFile file{QStringLiteral("/daten/a.txt"), c.saved, {}, c.from_history};
        // Starts as an exact copy of the controller's block, so the bytes raised below are the
        // full difference: none gives "dieselbe", two give "2 Unterschiede".
        if (c.answer) file.block = *input.readings.konfig;
        for (std::size_t i : c.changed) ++file.block[i];
        input.file = file;

        const std::vector<ReportSection> sections = report_sections(input);
        // Found by its title, as it lies in the appendix, where the index depends on the sections
        // before it.
        const auto konfig =
            std::find_if(sections.begin(), sections.end(), [](const ReportSection& s) {
                return s.title == QStringLiteral("Konfiguration, von der ZK3 gelesen");
            });
        ASSERT_NE(konfig, sections.end());
        // The comparison is the last line below the table.
        EXPECT_EQ(konfig->after.constLast(), QString::fromUtf8(c.line));
        const QJsonObject j = report_json(input)[QStringLiteral("konfig")].toObject();
        EXPECT_EQ(j[QStringLiteral("answered")].toBool(), c.answer);
        EXPECT_EQ(j["file"]["saved"].toBool(), c.saved);
        EXPECT_EQ(j["file"]["from_history"].toBool(), c.from_history);
        EXPECT_EQ(j["file"]["name"].toString(), c.saved ? "a.txt" : "");
        // Without an answer there is nothing to compare with, so the value is null and neither
        // true nor false.
        EXPECT_EQ(j["file"]["same_as_controller"],
                  c.answer ? QJsonValue(c.changed.empty()) : QJsonValue());
    }
}

// Both files are checked before anything is read; a failure names its file
// and leaves no half of the pair.
TEST_F(ServiceReportTest, BothFilesAreCheckedAndWrittenAsOne) {
    const QString json_path = report_json_path(pdf);
    // Neither file is there yet, so nothing stands in the way.
    EXPECT_FALSE(refused_report_files(pdf, false, QStringLiteral("gibt es schon")));
    write_file_bytes(json_path, "mine");
    // The PDF's name is still free, but the JSON beside it is enough to refuse the pair, and the
    // message names that file.
    EXPECT_EQ(refused_report_files(pdf, false, QStringLiteral("gibt es schon")),
              json_path + ": gibt es schon");
    EXPECT_EQ(existing_report_files(pdf), QStringList{json_path});
    // With overwriting allowed the same existing file is no reason to refuse.
    EXPECT_FALSE(refused_report_files(pdf, true, QString()));
    // Fails just the rename onto the PDF's name and passes the others through. The JSON can thus
    // be moved as usual, and the failure comes in the middle of the pair.
    const auto refuse_pdf = [this](const QString& from, const QString& to) {
        return to == pdf ? EACCES : rename_file(from, to);
    };
    EXPECT_EQ(save_service_report(pdf, input, refuse_pdf),
              pdf + ": Dateizugriff verweigert. Das alte bericht.json ist wieder an seinem Platz.");
    // The old content is back, not merely a file of that name.
    EXPECT_EQ(read_file_bytes(json_path), "mine");
    // Hidden files are listed too, so a temporary file or a set-aside copy left behind would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bericht.json"});
}

TEST(ServiceReportFiles, TheJsonGoesBesideThePdf) {
    EXPECT_EQ(report_json_path(QStringLiteral("/a/b.pdf")), "/a/b.json");
    // The suffix is recognized in either case and replaced. A name without one, as in the next
    // line, gets .json added.
    EXPECT_EQ(report_json_path(QStringLiteral("/a/b.PDF")), "/a/b.json");
    EXPECT_EQ(report_json_path(QStringLiteral("/a/bericht")), "/a/bericht.json");
    EXPECT_EQ(report_json_path(QStringLiteral("a")), "a.json");
    EXPECT_EQ(report_json_path(QStringLiteral("s/r.pdf")), "s/r.json");
}

// Just the first line of the site is used. In the second case ten characters, the tab among them,
// each become one underscore; in the third the name ends after 60 characters; an empty site leaves
// out its part together with its underscore.
TEST(ServiceReportFiles, TheSuggestedNameHoldsTheSitesFirstLine) {
    const QDate day(2027, 1, 4);
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Schule Süd\nHauptstraße 1"), "Servicebericht_Schule Süd_2027-01-04.pdf"},
        {QStringLiteral("a\\b/c:d*e?f\"g<h>i|j\tk"),
         "Servicebericht_a_b_c_d_e_f_g_h_i_j_k_2027-01-04.pdf"},
        {QString(60, u'x') + QStringLiteral("zu viel"),
         "Servicebericht_" + QString(60, u'x') + "_2027-01-04.pdf"},
        {QString(), "Servicebericht_2027-01-04.pdf"},
    };
    for (const auto& [site, name] : cases) EXPECT_EQ(suggested_report_name(site, day), name);
}

}  // namespace
