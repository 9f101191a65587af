/*
 * Turns one ReportInput into the two forms of the service report: sections of lines and tables for
 * the page, and a JSON object for programs. Both forms decode the configuration through
 * konfig_table and take the sensor values from make_sensor_view, so a change there reaches both. A
 * reading without an answer is an empty optional in the readings and comes out as kKeineAntwort in
 * either form. report_sections sets the order on paper, the owner's page first and the appendix
 * after it. The functions at the end build and check the file names, the JSON's being derived from
 * the PDF's.
 */
#include "report/service_report.h"

#include "config/konfig_compare.h"
#include "config/konfig_layout.h"
#include "diag/live_figures.h"
#include "diag/sensor_status.h"
#include "files/file_pair.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>
#include <QTimeZone>

namespace {

// The index is the facade number f in sensor_rows, which also picks the entries of SO and Meldung,
// so the order must stay that of the sensor view.
const QString kFacades[4] = {QStringLiteral("Nord"), QStringLiteral("Ost"), QStringLiteral("Süd"),
                             QStringLiteral("West")};

QString yes_no(bool on) {
    return on ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// A field left empty or holding blanks alone prints as a dash, so that its label does not stand
// without a value.
QString or_none(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("–") : text.trimmed();
}

// The configuration as read back, field by field as the page shows it.
struct KonfigTable {
    // For the row kRowRe the fields from sun down keep these defaults, so code that shows a row
    // has to test for kRowRe first.
    struct Row {
        QString name;
        QString outputs;  // A1 to A9 as letters
        bool active = false;
        bool sun = false;
        // The sun threshold is in klx, the two VZ delays are in minutes and the wind threshold is
        // in km/h, as the column headings and the JSON keys say.
        int sun_threshold = 0;
        int vz_out = 0;
        int vz_in = 0;
        bool wind = false;
        int wind_threshold = 0;
    };
    std::array<Row, kKonfigRows> rows;
    // These hold for the controller as a whole, not for one row; storm is in km/h and wind_delay
    // in seconds.
    int storm = 0;
    bool storm_on = false;
    int wind_delay = 0;
    bool ethernet = false;
};

bool flag(const konfig_block_t& b, int word, int k) {
    const FlagPosition at = flag_position(word, k);
    // The shift binds tighter than the mask, so the bit is moved to the lowest place and then cut
    // out: with bit 3, a byte of 0x08 gives true and 0x07 gives false.
    return (b[static_cast<std::size_t>(at.byte)] >> at.bit & 1) != 0;
}

KonfigTable konfig_table(const konfig_block_t& b) {
    using namespace konfig_offset;
    const auto at = [&b](int i) { return b[static_cast<std::size_t>(i)]; };
    KonfigTable t;
    for (int r = 0; r < kKonfigRows; ++r) {
        KonfigTable::Row& row = t.rows[static_cast<std::size_t>(r)];
        row.name = row_abbreviation(r) + u' ' + row_caption(r);
        // Three bytes, lowest first, hold nine codes of two bits. A1 sits highest, at bits 16 and
        // 17, and A9 lowest, at bits 0 and 1, hence the shift by 2 * (8 - k). A low byte of 0x1A
        // ends the row with the codes 1, 2 and 2 for A7 to A9: 0x1A >> 4 & 3 is 1, 0x1A >> 2 & 3
        // is 2, and 0x1A & 3 is 2.
        const int code = at(row_code(r)) | at(row_code(r) + 1) << 8 | at(row_code(r) + 2) << 16;
        QStringList letters;
        for (int k = 0; k < 9; ++k)
            letters << output_item_text(code_to_item(code >> 2 * (8 - k) & 3));
        row.outputs = letters.join(u' ');
        // A row's active flag is found under its own number, except for kRowRe, whose flag is
        // found under kFlagBit3.
        row.active = flag(b, kRowFlags, r == kRowRe ? kFlagBit3 : r);
        // This row has outputs and an active flag but no sun or wind settings. Among the wind
        // flags kFlagBit3 stands for the storm flag, which is read after the loop.
        if (r == kRowRe) continue;
        row.sun = flag(b, kSunFlags, r);
        row.sun_threshold = at(sun_threshold(r));
        row.vz_out = at(vz_out(r));
        row.vz_in = at(vz_in(r));
        row.wind = flag(b, kWindFlags, r);
        row.wind_threshold = at(wind_threshold(r));
    }
    t.storm = at(kStormThreshold);
    t.storm_on = flag(b, kWindFlags, kFlagBit3);
    t.wind_delay = at(kWindDelay);
    t.ethernet = (at(kFurtherFlags) >> kEtnetBit & 1) != 0;
    return t;
}

std::optional<QString> error_words(const ReportInput& in) {
    // Empty means that the error memory was not answered. Code 0 gives words too, so a caller
    // looking for a fault has to test the code itself, as verdict_line does. A code without a
    // known text still shows its number.
    if (!in.readings.error_code) return std::nullopt;
    const int code = *in.readings.error_code;
    return error_code_text(code).value_or(QStringLiteral("Fehler ohne bekannte Bedeutung")) +
           QStringLiteral(" (Code %1)").arg(code);
}

QString error_memory_text(const ReportInput& in) {
    return error_words(in).value_or(kKeineAntwort);
}

// "die ZK3 hält dieselbe Konfiguration" or how many fields differ.
QString file_compare_text(const ReportInput& in, const std::optional<konfig_block_t>& controller) {
    // Without a block from the controller there is nothing to compare, and saying so keeps a
    // missing answer from reading as a match.
    if (!controller) return QStringLiteral("Vergleich nicht möglich: ") + kKeineAntwort;
    const auto differences = compare_konfig(in.file->block, *controller);
    if (differences.empty()) return QStringLiteral("die ZK3 hält dieselbe Konfiguration");
    return QStringLiteral("die ZK3 hält eine andere Konfiguration (%1 %2)")
        .arg(differences.size())
        .arg(differences.size() == 1 ? QStringLiteral("Unterschied")
                                     : QStringLiteral("Unterschiede"));
}

// A file the technician saved is named by its name; a loaded one is not
// named at all, since where it came from is nothing for the owner.
QString file_line(const ReportInput& in, const std::optional<konfig_block_t>& controller) {
    // Needs in.file to be set, which konfig_section checks. saved is tested first, so it wins if
    // from_history is set as well. fileName() drops the folders, which keeps the path out of the
    // report.
    const QString what =
        in.file->saved
            ? QStringLiteral("Als Datei gespeichert: %1").arg(QFileInfo(in.file->path).fileName())
        : in.file->from_history ? QStringLiteral("Aus dem Verlauf geladen")
                                : QStringLiteral("Aus einer Konfigurationsdatei geladen");
    return what + QStringLiteral(", ") + file_compare_text(in, controller);
}

// Cuts the seconds off: a time of "14:35:07" prints as "14:35 Uhr".
QString when(const Timestamp& t) {
    return german_date(t) + QStringLiteral(", ") + t.time.left(5) + QStringLiteral(" Uhr");
}

// Guards the code that reads in.check. Both check_run_at and check_json take the start of the run
// from results()[0], so they may be called only when this is true.
bool check_run(const ReportInput& in) {
    return in.check && in.check->started();
}

QString check_run_at(const SensorCheck& check) {
    return when(check.results()[0].started);
}

QString step_remark(const CheckStepResult& r) {
    // Collecting the parts first means that a step with just one of the two gets no stray
    // semicolon, and a step with neither gives an empty text, which check_section leaves out.
    QStringList parts;
    if (!r.reason.isEmpty()) parts << r.reason;
    if (!r.note.isEmpty()) parts << r.note;
    return parts.join(QStringLiteral("; "));
}

std::vector<QStringList> sensor_rows(const SensorView& v) {
    std::vector<QStringList> rows = {{QStringLiteral("Sensor"), QStringLiteral("Wert")},
                                     {QStringLiteral("Windrichtung"), v.WR},
                                     {QStringLiteral("Windgeschwindigkeit [km/h]"), v.Windspeed}};
    // SO is stepped through in threes, one facade after the other, so f * 3 picks the entries 0,
    // 3, 6 and 9.
    for (std::size_t f = 0; f < 4; ++f)
        rows.push_back({QStringLiteral("Sonne %1 [klx]").arg(kFacades[f]), v.SO[f * 3]});
    rows.push_back({QStringLiteral("Regenmeldung"), v.Meldung[0]});
    // Entry 0 is the rain message above, so the facades are shifted by one: Nord is Meldung[1] and
    // West is Meldung[4].
    for (std::size_t f = 0; f < 4; ++f)
        rows.push_back({QStringLiteral("Service %1").arg(kFacades[f]), v.Meldung[f + 1]});
    return rows;
}

QString run_counts_text(const RunSummary& r) {
    QStringList parts;
    for (const auto& [name, count] : r.counts)
        parts << QStringLiteral("%1 %2").arg(name).arg(count);
    return parts.join(QStringLiteral(", "));
}

QString with_unit(const QString& value, const QString& unit) {
    // A setting without a unit gets no trailing blank.
    return unit.isEmpty() ? value : value + u' ' + unit;
}

// --- Page 1, for the owner.

ReportSection head_section(const ReportInput& in) {
    const ReportFields& f = in.fields;
    ReportSection head{
        QStringLiteral("Servicebericht ZK3"), {}, {}, {}, ReportSection::Kind::Title};
    // A field that was not filled in shows a dash, while a version the controller did not give
    // shows kKeineAntwort, so the two cases stay apart.
    head.lines << QStringLiteral("Datum: ") + when(in.made)
               << QStringLiteral("Anlage: ") + or_none(f.site)
               << QStringLiteral("Kunde: ") + or_none(f.customer)
               << QStringLiteral("Auftrag: ") + or_none(f.order)
               << QStringLiteral("Techniker: ") + or_none(f.technician)
               << QStringLiteral("Steuerung: ") + in.readings.version.value_or(kKeineAntwort) +
                      QStringLiteral(", Seriennr./Inventarnr.: ") + or_none(f.unit);
    return head;
}

QString defect_name(const CheckStepResult& r) {
    // Takes the note but not the reason, which result_section shows in its remark column through
    // step_remark.
    return r.note.isEmpty() ? check_step_name(r.step)
                            : check_step_name(r.step) + QStringLiteral(", ") + r.note;
}

// "1 Mangel: Windfahne, Ersatz bestellt" or that none was found, and what
// could not be looked at.
QString verdict_line(const ReportInput& in) {
    QStringList defects;
    QStringList unchecked;
    if (check_run(in)) {
        // Failed makes a defect and Passed needs no words. A step with any other verdict is listed
        // as unchecked, so that it is not mistaken for a good one.
        for (const CheckStepResult& r : in.check->results()) {
            if (r.verdict == StepVerdict::Failed)
                defects << defect_name(r);
            else if (r.verdict != StepVerdict::Passed)
                unchecked << check_step_name(r.step);
        }
    }
    // Code 0 is no defect, and a memory without an answer adds nothing here; result_section states
    // that on a line of its own. error_words has a value at this point because the code was read.
    if (in.readings.error_code && *in.readings.error_code != 0)
        defects << QStringLiteral("Fehlerspeicher: ") + *error_words(in);
    // The number covers sensor steps and error memory together: two failed steps and a code other
    // than 0 give "3 Mängel: ". Semicolons part the defects because defect_name may put a comma
    // inside one.
    QString line = defects.isEmpty()     ? QStringLiteral("Kein Mangel festgestellt")
                   : defects.size() == 1 ? QStringLiteral("1 Mangel: ") + defects[0]
                                         : QStringLiteral("%1 Mängel: ").arg(defects.size()) +
                                               defects.join(QStringLiteral("; "));
    // Added whatever the verdict is, so that "Kein Mangel festgestellt" does not stand alone when
    // the sensors were not looked at, or not all of them.
    if (!check_run(in))
        line += QStringLiteral(" (Sensorprüfung nicht durchgeführt)");
    else if (!unchecked.isEmpty())
        line += QStringLiteral(" (nicht geprüft: %1)").arg(unchecked.join(QStringLiteral(", ")));
    return line;
}

QStringList changes_lines(const VisitChanges& c) {
    // The counterpart of changes_table. When the changes are known and there are some, no line is
    // returned and the table speaks; otherwise the table is empty and one line says why.
    switch (c.known) {
        case VisitChanges::Known::NotRecorded:
            return {QStringLiteral("Änderungen: nicht erfasst")};
        case VisitChanges::Known::BeforeUnknown:
            return {
                QStringLiteral("Änderungen: vorher unbekannt (vor dem ersten Senden wurde "
                               "keine Konfiguration von der ZK3 gelesen)")};
        case VisitChanges::Known::Yes:
            break;
    }
    if (c.changes.empty()) return {QStringLiteral("Änderungen: keine")};
    return {};
}

std::vector<QStringList> changes_table(const VisitChanges& c) {
    // Returns before the header row is built, since the PDF leaves out an empty table but would
    // draw one that has a header alone.
    if (c.known != VisitChanges::Known::Yes || c.changes.empty()) return {};
    std::vector<QStringList> rows{{QStringLiteral("Einstellung"), QStringLiteral("vorher"),
                                   QStringLiteral("nachher"), QStringLiteral("Stand")}};
    for (const KonfigChange& k : c.changes)
        rows.push_back(
            {k.name, with_unit(k.before, k.unit), with_unit(k.after, k.unit),
             k.confirmed ? QStringLiteral("bestätigt") : QStringLiteral("nicht bestätigt")});
    return rows;
}

ReportSection result_section(const ReportInput& in) {
    ReportSection result{QStringLiteral("Ergebnis"), {verdict_line(in)}, {}, {}};
    // Without a run the table stays empty and is not drawn; verdict_line has already said that the
    // check did not take place.
    if (check_run(in)) {
        result.lines << QStringLiteral("Sensorprüfung vom ") + check_run_at(*in.check) + u':';
        result.table.push_back(
            {QStringLiteral("Sensor"), QStringLiteral("Ergebnis"), QStringLiteral("Bemerkung")});
        for (const CheckStepResult& r : in.check->results())
            result.table.push_back(
                {check_step_name(r.step), verdict_text(r.verdict), step_remark(r)});
    }
    // Put into after so that it stands below the table, and added with or without a run. Here a
    // missing answer is spelled out, which the verdict passes over.
    result.after << QStringLiteral("Fehlerspeicher: ") + error_memory_text(in);
    return result;
}

ReportSection changes_section(const ReportInput& in) {
    return {QStringLiteral("Änderungen"), changes_lines(in.changes), changes_table(in.changes), {}};
}

ReportSection note_section(const ReportInput& in) {
    // Meant for a note that is not blank, which report_sections makes sure of; otherwise the
    // heading would stand over an empty paragraph.
    return {QStringLiteral("Notiz"), {in.fields.note.trimmed()}, {}, {}};
}

ReportSection signature_section() {
    // The kind Signatures makes the PDF leave space above each of these lines and draw a rule
    // after it to sign on.
    return {QStringLiteral("Unterschriften"),
            {QStringLiteral("Ort, Datum"), QStringLiteral("Unterschrift Techniker"),
             QStringLiteral("Unterschrift Kunde")},
            {},
            {},
            ReportSection::Kind::Signatures};
}

// --- The appendix.

ReportSection legend_section() {
    // The kind Appendix starts a new page in the PDF, so this section has to stay the first of the
    // appendix. The sections after it follow on without a forced break.
    return {QStringLiteral("Anhang: die Angaben im Einzelnen"),
            {QStringLiteral("Legende der Konfiguration: „A1 … A9“ sind die Ausgänge einer "
                            "Zeile, jeder mit seinem Code wie auf der Seite „ZK3 "
                            "Konfiguration“: „+“ (Code 3), „0“ (Code 2), „-“ (Code 0), „u“ "
                            "(Code 1); A7 bis A9 setzt das Programm selbst (u 0 0)."),
             QStringLiteral("„aktiv“: die Zeile ist eingeschaltet. „Sonne“, „Wind“: der "
                            "Sonnen- bzw. Windsensor wirkt auf die Zeile. „SW [klx]“: "
                            "Schwellwert Sonne in Kilolux. „VZ OUT [Min]“, „VZ IN [Min]“: "
                            "Verzögerungszeiten Sonne in Minuten. „SW [km/h]“: Schwellwert Wind."),
             QStringLiteral("„SW Sturm“: Schwellwert Sturm für alle Fassaden. „VZ Wind“: "
                            "Verzögerungszeit Wind in Sekunden. „Ethernet“: die Flagge Ethernet "
                            "der Steuerung.")},
            {},
            {},
            ReportSection::Kind::Appendix};
}

std::vector<QStringList> konfig_rows(const KonfigTable& t) {
    // Cells belong to their headings by position alone, so a new column has to be added to the
    // header and to both kinds of row below.
    std::vector<QStringList> rows{
        {QStringLiteral("Zeile"), QStringLiteral("A1 … A9"), QStringLiteral("aktiv"),
         QStringLiteral("Sonne"), QStringLiteral("SW [klx]"), QStringLiteral("VZ OUT [Min]"),
         QStringLiteral("VZ IN [Min]"), QStringLiteral("Wind"), QStringLiteral("SW [km/h]")}};
    for (int r = 0; r < kKonfigRows; ++r) {
        const KonfigTable::Row& row = t.rows[static_cast<std::size_t>(r)];
        // The six cells for sun and wind stay blank, which keeps the row at nine columns. The
        // defaults in t would print as 0 and "Nein" and look like settings.
        if (r == kRowRe) {
            rows.push_back({row.name, row.outputs, yes_no(row.active), QString(), QString(),
                            QString(), QString(), QString(), QString()});
            continue;
        }
        rows.push_back({row.name, row.outputs, yes_no(row.active), yes_no(row.sun),
                        QString::number(row.sun_threshold), QString::number(row.vz_out),
                        QString::number(row.vz_in), yes_no(row.wind),
                        QString::number(row.wind_threshold)});
    }
    return rows;
}

ReportSection konfig_section(const ReportInput& in) {
    const std::optional<konfig_block_t>& block = in.readings.konfig;
    ReportSection konfig{QStringLiteral("Konfiguration, von der ZK3 gelesen"), {}, {}, {}};
    if (!block) {
        konfig.lines << kKeineAntwort;
    } else {
        const KonfigTable t = konfig_table(*block);
        konfig.table = konfig_rows(t);
        konfig.after << QStringLiteral("SW Sturm alle Fassaden: %1 km/h, aktiv: %2")
                            .arg(t.storm)
                            .arg(yes_no(t.storm_on))
                     << QStringLiteral("VZ Wind: %1 s").arg(t.wind_delay)
                     << QStringLiteral("Ethernet: ") + yes_no(t.ethernet);
    }
    // Added for an unread configuration too; the line then says that no comparison was possible.
    if (in.file) konfig.after << file_line(in, block);
    return konfig;
}

ReportSection sensor_section(const ReportInput& in) {
    ReportSection sensors{QStringLiteral("Sensorwerte"), {}, {}, {}};
    if (!in.readings.sensor) {
        sensors.lines << kKeineAntwort;
    } else {
        // This is the moment the sensor status was read, which can be earlier than the date in the
        // report's head.
        sensors.lines << QStringLiteral("Stand: ") + when(in.readings.sensor_time)
                      << QStringLiteral(
                             "„Service“: die Steuerung meldet für die Fassade einen Servicefall.");
        sensors.table = sensor_rows(make_sensor_view(*in.readings.sensor));
    }
    return sensors;
}

ReportSection check_section(const ReportInput& in) {
    ReportSection check{QStringLiteral("Sensorprüfung im Einzelnen"), {}, {}, {}};
    // Returns before the table gets its header, so a check that was not run leaves one line and no
    // empty table.
    if (!check_run(in)) {
        check.lines << QStringLiteral("nicht durchgeführt");
        return check;
    }
    check.lines << QStringLiteral("Durchgeführt: ") + check_run_at(*in.check);
    check.table.push_back({QStringLiteral("Schritt"), QStringLiteral("Ergebnis"),
                           QStringLiteral("Ziel"), QStringLiteral("Startwert"),
                           QStringLiteral("Erreicht"), QStringLiteral("Dauer [s]")});
    // The remark is filled in with the two-argument arg(), which replaces both places in one pass,
    // so a "%1" typed in a note is kept as text.
    for (const CheckStepResult& r : in.check->results()) {
        check.table.push_back({check_step_name(r.step), verdict_text(r.verdict),
                               r.target_text(in.check->settings()), r.first_text(),
                               r.reached_text(), QString::number(r.seconds())});
        // A free text, below the table, where it may wrap.
        if (const QString remark = step_remark(r); !remark.isEmpty())
            check.after << QStringLiteral("%1: %2").arg(check_step_name(r.step), remark);
    }
    return check;
}

QString run_duration(const RunSummary& r) {
    // The product is formed in 64 bits. In signed 32 bits the milliseconds would overflow after
    // about 24.8 days, which a long endurance test could reach.
    return running_time_text(static_cast<std::int64_t>(r.ticks) * kTickMs);
}

ReportSection runs_section(const ReportInput& in) {
    ReportSection runs{QStringLiteral("Dauertests dieser Sitzung"), {}, {}, {}};
    if (in.runs.empty()) runs.lines << QStringLiteral("keine");
    for (const RunSummary& r : in.runs) {
        // The four texts go into one arg() call, so a percent sign and digit in a file's name is
        // not taken for a place to fill.
        runs.lines << QStringLiteral("%1, Datei %2, Start %3, Dauer %4")
                          .arg(r.test, QFileInfo(r.file).fileName(), when(r.started),
                               run_duration(r));
        runs.lines << QStringLiteral(
                          "Anfragen %1, Antworten %2, ohne Antwort %3, Zeilen geschrieben %4, "
                          "Zeilen verloren %5")
                          .arg(r.requests)
                          .arg(r.answers)
                          .arg(r.missed)
                          .arg(r.rows)
                          .arg(r.rows_lost);
        // A run without counted codes gets two lines instead of three, not a label with nothing
        // after it.
        if (!r.counts.empty())
            runs.lines << QStringLiteral("X-Codes (%1): %2").arg(r.codes).arg(run_counts_text(r));
    }
    return runs;
}

ReportSection link_section(const ReportInput& in) {
    // A further counter needs its place in the header, in the row of figures, in the explanation
    // below the table and in link_json.
    const LinkCounts& c = in.link;
    return {QStringLiteral("Leitung"),
            {QStringLiteral("Programm: ZK3 Konfig ") + in.tool_version +
             QStringLiteral(", Port: ") + in.port},
            {{QStringLiteral("Anfragen"), QStringLiteral("Antworten"), QStringLiteral("CRC falsch"),
              QStringLiteral("abgebrochen"), QStringLiteral("zu kurz"),
              QStringLiteral("Ohne Antwort"), QStringLiteral("Bytes übersprungen")},
             {QString::number(c.requests), QString::number(c.answers), QString::number(c.crc_wrong),
              QString::number(c.cut_off), QString::number(c.too_short),
              QString::number(c.unanswered), QString::number(c.discarded_bytes)}},
            {QStringLiteral(
                "Die Telegramme zwischen Programm und Steuerung seit dem Verbinden: "
                "„Anfragen“ gesendet, „Antworten“ vollständig empfangen; „CRC falsch“: "
                "mit falscher Prüfsumme empfangen; „abgebrochen“: nicht zu Ende empfangen; "
                "„zu kurz“: kürzer als ihr Typ; „Ohne Antwort“: Anfragen, auf die nichts kam; "
                "„Bytes übersprungen“: empfangene Bytes außerhalb eines Telegramms.")}};
}

// --- The JSON beside the report.

QJsonValue number_or_text(const QString& text) {
    // Text that is a whole number in full becomes a JSON number: "12" gives 12, while "3.5", "Ja"
    // and an empty text stay strings. Code reading these keys has to expect both types.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? QJsonValue(n) : QJsonValue(text);
}

// A reading, with whether it was answered.
QJsonObject answered(bool was_answered, QJsonObject o) {
    // The flag is written in both cases, so a program need not infer a missing answer from missing
    // keys.
    o.insert(QStringLiteral("answered"), was_answered);
    if (!was_answered) o.insert(QStringLiteral("status"), kKeineAntwort);
    return o;
}

QJsonObject error_json(const ReportInput& in) {
    QJsonObject error;
    // A code without a known text is stored with an empty text, where the page prints a phrase
    // instead. Without an answer both keys are missing.
    if (in.readings.error_code) {
        error.insert(QStringLiteral("code"), *in.readings.error_code);
        error.insert(QStringLiteral("text"),
                     error_code_text(*in.readings.error_code).value_or(QString()));
    }
    return answered(in.readings.error_code.has_value(), error);
}

QJsonArray konfig_rows_json(const KonfigTable& t) {
    QJsonArray rows;
    for (int r = 0; r < kKonfigRows; ++r) {
        const KonfigTable::Row& row = t.rows[static_cast<std::size_t>(r)];
        QJsonObject j{{QStringLiteral("row"), row_abbreviation(r)},
                      {QStringLiteral("name"), row_caption(r)},
                      {QStringLiteral("outputs"), row.outputs},
                      {QStringLiteral("active"), row.active}};
        // The keys are left out for kRowRe rather than written as 0 and false, so a program
        // reading the rows must not expect them in each one.
        if (r != kRowRe) {
            j.insert(QStringLiteral("sun"), row.sun);
            j.insert(QStringLiteral("sun_threshold_klx"), row.sun_threshold);
            j.insert(QStringLiteral("vz_out_min"), row.vz_out);
            j.insert(QStringLiteral("vz_in_min"), row.vz_in);
            j.insert(QStringLiteral("wind"), row.wind);
            j.insert(QStringLiteral("wind_threshold_kmh"), row.wind_threshold);
        }
        rows.append(j);
    }
    return rows;
}

QJsonObject konfig_json(const ReportInput& in) {
    const std::optional<konfig_block_t>& block = in.readings.konfig;
    QJsonObject konfig;
    if (block) {
        const KonfigTable t = konfig_table(*block);
        QJsonArray bytes;
        // The bytes as read go in beside the decoded fields, so that parts of the block which
        // konfig_table does not decode are kept as well.
        for (const auto b : *block) bytes.append(b);
        // This assignment replaces the whole object, so the file entry has to be inserted after
        // it.
        konfig = {{QStringLiteral("rows"), konfig_rows_json(t)},
                  {QStringLiteral("storm_threshold_kmh"), t.storm},
                  {QStringLiteral("storm"), t.storm_on},
                  {QStringLiteral("wind_delay_s"), t.wind_delay},
                  {QStringLiteral("ethernet"), t.ethernet},
                  {QStringLiteral("values"), bytes}};
    }
    if (in.file) {
        // same_as_controller is null when no block was read, which is different from false, where
        // at least one field differs. The name is added for a saved file alone, as on the page.
        QJsonObject file{
            {QStringLiteral("saved"), in.file->saved},
            {QStringLiteral("from_history"), in.file->from_history},
            {QStringLiteral("same_as_controller"),
             block ? QJsonValue(compare_konfig(in.file->block, *block).empty()) : QJsonValue()}};
        if (in.file->saved)
            file.insert(QStringLiteral("name"), QFileInfo(in.file->path).fileName());
        konfig.insert(QStringLiteral("file"), file);
    }
    // The flag speaks of the controller's block: it can be false while the object still holds a
    // file entry.
    return answered(block.has_value(), konfig);
}

QJsonObject sensor_json(const ReportInput& in) {
    QJsonObject sensor;
    if (in.readings.sensor) {
        sensor = sensor_values_json(make_sensor_view(*in.readings.sensor));
        // As zk3ctl --json status has them, the time with its offset.
        const Timestamp& at = in.readings.sensor_time;
        sensor.insert(QStringLiteral("read_at"), iso_time(at));
        sensor.insert(QStringLiteral("date"), at.day.toString(Qt::ISODate));
        // The date and the "T" take up 11 characters, so "2024-05-06T07:08:09+02:00" leaves
        // "07:08:09+02:00".
        sensor.insert(QStringLiteral("time"), iso_time(at).mid(11));
    }
    return answered(in.readings.sensor.has_value(), sensor);
}

QJsonObject check_json(const ReportInput& in) {
    // Call this only when check_run is true, as report_json does, since in.check is used without a
    // test and the first result gives the time of the run.
    QJsonArray steps;
    for (const CheckStepResult& r : in.check->results())
        steps.append(QJsonObject{{QStringLiteral("step"), check_step_name(r.step)},
                                 {QStringLiteral("verdict"), verdict_text(r.verdict)},
                                 {QStringLiteral("verdict_code"), verdict_code(r.verdict)},
                                 {QStringLiteral("reason"), r.reason},
                                 {QStringLiteral("target"), r.target_text(in.check->settings())},
                                 {QStringLiteral("start_value"), number_or_text(r.first_text())},
                                 {QStringLiteral("reached"), number_or_text(r.reached_text())},
                                 {QStringLiteral("seconds"), r.seconds()},
                                 {QStringLiteral("note"), r.note}});
    return {{QStringLiteral("run_at"), iso_time(in.check->results()[0].started)},
            {QStringLiteral("all_passed"), in.check->all_passed()},
            {QStringLiteral("steps"), steps}};
}

const char* changes_known_code(VisitChanges::Known known) {
    switch (known) {
        case VisitChanges::Known::Yes:
            return "yes";
        case VisitChanges::Known::BeforeUnknown:
            return "before_unknown";
        case VisitChanges::Known::NotRecorded:
            break;
    }
    // NotRecorded leaves the switch and ends here, so the function returns a code even for a value
    // that none of the cases names.
    return "not_recorded";
}

QJsonValue changes_json(const VisitChanges& c) {
    // Null says that changes were not recorded, while an empty list can mean that there were none.
    // changes_known, written beside it, tells whether the state before was known.
    if (c.known == VisitChanges::Known::NotRecorded) return QJsonValue();
    QJsonArray list;
    for (const KonfigChange& k : c.changes)
        list.append(QJsonObject{{QStringLiteral("field"), k.field},
                                {QStringLiteral("name"), k.name},
                                {QStringLiteral("before"), number_or_text(k.before)},
                                {QStringLiteral("after"), number_or_text(k.after)},
                                {QStringLiteral("unit"), k.unit},
                                {QStringLiteral("confirmed"), k.confirmed}});
    return list;
}

qint64 count(std::uint64_t n) {
    // QJsonValue takes a qint64 but has no constructor for an unsigned 64-bit number, so passing
    // one directly would be ambiguous.
    return static_cast<qint64>(n);
}

QJsonArray runs_json(const std::vector<RunSummary>& summaries) {
    QJsonArray runs;
    for (const RunSummary& r : summaries) {
        QJsonObject counts;
        for (const auto& [name, n] : r.counts) counts.insert(name, count(n));
        // duration_s multiplies before it divides, because kTickMs / 1000 on its own would lose
        // its fraction. The rest is dropped at the end, so 1999 ms count as 1 s.
        runs.append(QJsonObject{{QStringLiteral("test"), r.test},
                                {QStringLiteral("file"), QFileInfo(r.file).fileName()},
                                {QStringLiteral("start"), iso_time(r.started)},
                                {QStringLiteral("duration_s"), count(r.ticks * kTickMs / 1000)},
                                {QStringLiteral("requests"), count(r.requests)},
                                {QStringLiteral("answers"), count(r.answers)},
                                {QStringLiteral("answers_missed"), count(r.missed)},
                                {QStringLiteral("rows"), count(r.rows)},
                                {QStringLiteral("rows_lost"), count(r.rows_lost)},
                                {QStringLiteral("codes"), count(r.codes)},
                                {QStringLiteral("xcode_counts"), counts}});
    }
    return runs;
}

QJsonObject link_json(const LinkCounts& c) {
    // Two keys differ from their fields: unanswered is written as answers_missed and
    // discarded_bytes as bytes_skipped.
    return {{QStringLiteral("requests"), count(c.requests)},
            {QStringLiteral("answers"), count(c.answers)},
            {QStringLiteral("crc_wrong"), count(c.crc_wrong)},
            {QStringLiteral("cut_off"), count(c.cut_off)},
            {QStringLiteral("too_short"), count(c.too_short)},
            {QStringLiteral("answers_missed"), count(c.unanswered)},
            {QStringLiteral("bytes_skipped"), count(c.discarded_bytes)}};
}

}  // namespace

QString german_date(const Timestamp& when) {
    // Without a valid day the date text of the timestamp is used as it stands.
    return when.day.isValid() ? when.day.toString(QStringLiteral("dd.MM.yyyy")) : when.date;
}

QString iso_time(const Timestamp& when) {
    const QTime time = QTime::fromString(when.time, QStringLiteral("hh:mm:ss"));
    const QDateTime local(when.day, time);
    // The offset is that of the computer's time zone at this very moment, summer time included,
    // not the one in force when the report is written. It is split without its sign, which is put
    // in front again: 7200 seconds are 120 minutes and give "+02:00", and -12600 seconds are 210
    // minutes and give "-03:30".
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return when.day.toString(Qt::ISODate) + u'T' + time.toString(QStringLiteral("hh:mm:ss")) +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString report_title(const ReportInput& in) {
    // The title is one line, so only the first line of the site is used. Trimming first skips
    // blank lines at the top, and trimming again removes blanks before the line break: " Haus 1
    // \nTor 2" gives "Haus 1".
    const QString site = in.fields.site.trimmed().section(u'\n', 0, 0).trimmed();
    return QStringLiteral("Servicebericht") + (site.isEmpty() ? QString() : u' ' + site) +
           QStringLiteral(", ") + german_date(in.made);
}

std::vector<ReportSection> report_sections(const ReportInput& in) {
    std::vector<ReportSection> sections{head_section(in), result_section(in), changes_section(in)};
    // Stands between the changes and the signatures, and is left out entirely when the note is
    // blank.
    if (!in.fields.note.trimmed().isEmpty()) sections.push_back(note_section(in));
    // The temporary vector lives until the loop ends, so its sections can be moved out instead of
    // copied. Their order here is the order on paper.
    for (ReportSection& s : std::vector<ReportSection>{
             signature_section(), legend_section(), konfig_section(in), sensor_section(in),
             check_section(in), runs_section(in), link_section(in)})
        sections.push_back(std::move(s));
    return sections;
}

QJsonObject report_json(const ReportInput& in) {
    const ReportFields& f = in.fields;
    // The technician's fields are stored as typed, without the trimming and the dashes of the
    // page.
    QJsonObject o{{QStringLiteral("made_at"), iso_time(in.made)},
                  {QStringLiteral("date"), in.made.day.toString(Qt::ISODate)},
                  {QStringLiteral("time"), iso_time(in.made).mid(11)},
                  {QStringLiteral("technician"), f.technician},
                  {QStringLiteral("site"), f.site},
                  {QStringLiteral("customer"), f.customer},
                  {QStringLiteral("order"), f.order},
                  {QStringLiteral("unit"), f.unit},
                  {QStringLiteral("note"), f.note},
                  {QStringLiteral("tool_version"), in.tool_version},
                  {QStringLiteral("port"), in.port}};
    // Unlike the error memory, an unanswered version keeps its text key, with an empty string; the
    // answered flag tells the two apart.
    o.insert(QStringLiteral("controller_version"),
             answered(in.readings.version.has_value(),
                      {{QStringLiteral("text"), in.readings.version.value_or(QString())}}));
    o.insert(QStringLiteral("error_memory"), error_json(in));
    o.insert(QStringLiteral("konfig"), konfig_json(in));
    o.insert(QStringLiteral("sensor_status"), sensor_json(in));
    // Without a run the key is missing altogether, so a program has to test for it before reading
    // the steps.
    if (check_run(in)) o.insert(QStringLiteral("sensor_check"), check_json(in));
    o.insert(QStringLiteral("changes_known"), QLatin1String(changes_known_code(in.changes.known)));
    o.insert(QStringLiteral("changes"), changes_json(in.changes));
    o.insert(QStringLiteral("runs"), runs_json(in.runs));
    o.insert(QStringLiteral("link"), link_json(in.link));
    return o;
}

QString report_json_path(const QString& pdf_path) {
    // Spelled as the PDF is: "a" gives "a.json", not "./a.json".
    const bool pdf =
        QFileInfo(pdf_path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
    // The 4 characters are the dot and the three letters, in whatever case: "Bericht.PDF" gives
    // "Bericht.json". Another ending is kept, so "Bericht.txt" gives "Bericht.txt.json".
    return (pdf ? pdf_path.chopped(4) : pdf_path) + QStringLiteral(".json");
}

QByteArray report_json_bytes(const ReportInput& input) {
    return QJsonDocument(report_json(input)).toJson(QJsonDocument::Indented);
}

std::optional<QString> refused_report_files(const QString& pdf_path, bool may_replace,
                                            const QString& refusal) {
    // The PDF is tested before the JSON, and the first refusal is returned, so one message comes
    // back even when both names are refused.
    for (const QString& path : {pdf_path, report_json_path(pdf_path)})
        if (auto refused = refused_pair_target(path, may_replace, refusal)) return refused;
    return std::nullopt;
}

QStringList existing_report_files(const QString& pdf_path) {
    QStringList existing;
    // Looks at the same pair of names as refused_report_files, so a question about replacing files
    // can name the JSON as well as the PDF.
    for (const QString& path : {pdf_path, report_json_path(pdf_path)})
        if (QFileInfo::exists(path)) existing << path;
    return existing;
}

QString suggested_report_name(const QString& site, const QDate& day) {
    constexpr int kLongestSite = 60;
    QString first = site.trimmed().section(u'\n', 0, 0).trimmed();
    // Control characters and those that Windows does not allow in a file name are replaced one for
    // one, so "Haus A/B" becomes "Haus A_B" and the slash does not turn into a folder.
    for (QChar& c : first)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'_';
    // Keeps the name within 90 characters: 15 for "Servicebericht_", up to 60 for the site, 1 for
    // the underscore, 10 for the date and 4 for ".pdf".
    first.truncate(kLongestSite);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    // An empty site drops its underscore as well, giving "Servicebericht_2024-05-06.pdf". With the
    // year first, reports of one site sort by date.
    return first.isEmpty() ? QStringLiteral("Servicebericht_%1.pdf").arg(date)
                           : QStringLiteral("Servicebericht_%1_%2.pdf").arg(first, date);
}
