#include "report/service_report.h"

#include "config/konfig_block.h"
#include "config/konfig_compare.h"
#include "diag/live_figures.h"
#include "diag/sensor_status.h"
#include "files/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kFacades[4] = {QStringLiteral("Nord"), QStringLiteral("Ost"), QStringLiteral("Süd"),
                             QStringLiteral("West")};

QString yes_no(bool on) {
    return on ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// The configuration as read back, field by field as the page shows it.
struct KonfigTable {
    struct Row {
        QString name;
        QString outputs;  // A1 to A9 as letters
        bool active = false;
        bool sun = false;
        int sun_threshold = 0;
        int vz_out = 0;
        int vz_in = 0;
        bool wind = false;
        int wind_threshold = 0;
    };
    std::array<Row, kKonfigRows> rows;
    int storm = 0;
    bool storm_on = false;
    int wind_delay = 0;
    bool ethernet = false;
};

bool flag(const konfig_block_t& b, int word, int k) {
    const FlagPosition at = flag_position(word, k);
    return (b[static_cast<std::size_t>(at.byte)] >> at.bit & 1) != 0;
}

KonfigTable konfig_table(const konfig_block_t& b) {
    using namespace konfig_offset;
    const auto at = [&b](int i) { return b[static_cast<std::size_t>(i)]; };
    KonfigTable t;
    for (int r = 0; r < kKonfigRows; ++r) {
        KonfigTable::Row& row = t.rows[static_cast<std::size_t>(r)];
        row.name = row_abbreviation(r) + u' ' + row_caption(r);
        const int code = at(row_code(r)) | at(row_code(r) + 1) << 8 | at(row_code(r) + 2) << 16;
        QStringList letters;
        for (int k = 0; k < 9; ++k)
            letters << output_item_text(code_to_item(code >> 2 * (8 - k) & 3));
        row.outputs = letters.join(u' ');
        row.active = flag(b, kRowFlags, r == kRowRe ? kFlagBit3 : r);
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

std::optional<konfig_block_t> read_block(const ReportInput& in) {
    if (!in.readings.konfig) return std::nullopt;
    return *in.readings.konfig;
}

QString error_memory_text(const ReportInput& in) {
    if (!in.readings.error_code) return kKeineAntwort;
    const int code = *in.readings.error_code;
    const std::optional<QString> text = error_code_text(code);
    return QStringLiteral("Code %1: ").arg(code) + text.value_or(QStringLiteral("ohne Bedeutung"));
}

// "die ZK3 hält dieselbe Konfiguration" or how many fields differ.
QString file_compare_text(const ReportInput& in, const std::optional<konfig_block_t>& controller) {
    if (!controller) return QStringLiteral("Vergleich nicht möglich: ") + kKeineAntwort;
    const auto differences = compare_konfig(in.file->block, *controller);
    if (differences.empty()) return QStringLiteral("die ZK3 hält dieselbe Konfiguration");
    return QStringLiteral("die ZK3 hält eine andere Konfiguration (%1 %2)")
        .arg(differences.size())
        .arg(differences.size() == 1 ? QStringLiteral("Unterschied")
                                     : QStringLiteral("Unterschiede"));
}

QString file_line(const ReportInput& in, const std::optional<konfig_block_t>& controller) {
    return QStringLiteral("Datei dieser Sitzung (%1): %2, ")
               .arg(in.file->saved ? QStringLiteral("gespeichert") : QStringLiteral("geladen"),
                    in.file->path) +
           file_compare_text(in, controller);
}

QString when(const Timestamp& t) {
    return t.date + u' ' + t.time;
}

QString check_run_at(const SensorCheck& check) {
    return when(check.results()[0].started);
}

std::vector<QStringList> sensor_rows(const SensorView& v) {
    std::vector<QStringList> rows = {{QStringLiteral("Sensor"), QStringLiteral("Wert")},
                                     {QStringLiteral("Windrichtung"), v.WR},
                                     {QStringLiteral("Windgeschwindigkeit [km/h]"), v.Windspeed}};
    for (std::size_t f = 0; f < 4; ++f)
        rows.push_back({QStringLiteral("Sonne %1 [klx]").arg(kFacades[f]), v.SO[f * 3]});
    rows.push_back({QStringLiteral("Regenmeldung"), v.Meldung[0]});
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

// The sections of the report, in the order they stand.

ReportSection head_section(const ReportInput& in) {
    const auto or_none = [](const QString& t) { return t.isEmpty() ? QStringLiteral("–") : t; };
    ReportSection head{QStringLiteral("Servicebericht ZK3"), {}, {}, {}};
    head.lines << QStringLiteral("Datum und Uhrzeit: ") + when(in.made)
               << QStringLiteral("Techniker: ") + or_none(in.fields.technician)
               << QStringLiteral("Anlage: ") + or_none(in.fields.site);
    if (!in.fields.note.trimmed().isEmpty())
        head.lines << QStringLiteral("Notiz: ") + in.fields.note.trimmed();
    head.lines << QStringLiteral("Programm: ZK3 Konfig ") + in.tool_version
               << QStringLiteral("Port: ") + in.port
               << QStringLiteral("Programmversion der ZK3: ") +
                      in.readings.version.value_or(kKeineAntwort);
    return head;
}

ReportSection error_section(const ReportInput& in) {
    return {QStringLiteral("Fehlerspeicher"), {error_memory_text(in)}, {}, {}};
}

std::vector<QStringList> konfig_rows(const KonfigTable& t) {
    std::vector<QStringList> rows{
        {QStringLiteral("Zeile"), QStringLiteral("A1 … A9"), QStringLiteral("aktiv"),
         QStringLiteral("Sonne"), QStringLiteral("SW [klx]"), QStringLiteral("VZ OUT[Min]"),
         QStringLiteral("VZ IN[Min]"), QStringLiteral("Wind"), QStringLiteral("SW [km/h]")}};
    for (int r = 0; r < kKonfigRows; ++r) {
        const KonfigTable::Row& row = t.rows[static_cast<std::size_t>(r)];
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

ReportSection konfig_section(const ReportInput& in, const std::optional<konfig_block_t>& block) {
    ReportSection konfig{QStringLiteral("Konfiguration, von der ZK3 gelesen"), {}, {}, {}};
    if (!block) {
        konfig.lines << kKeineAntwort;
    } else {
        const KonfigTable t = konfig_table(*block);
        konfig.table = konfig_rows(t);
        konfig.after << QStringLiteral("SW Sturm Alle Fassaden: %1 km/h, aktiv: %2")
                            .arg(t.storm)
                            .arg(yes_no(t.storm_on))
                     << QStringLiteral("VZ Wind [s]: %1").arg(t.wind_delay)
                     << QStringLiteral("Ethernet: ") + yes_no(t.ethernet);
    }
    if (in.file) konfig.after << file_line(in, block);
    return konfig;
}

ReportSection sensor_section(const ReportInput& in) {
    ReportSection sensors{QStringLiteral("Sensorwerte"), {}, {}, {}};
    if (!in.readings.sensor) {
        sensors.lines << kKeineAntwort;
    } else {
        sensors.lines << QStringLiteral("Stand: ") + when(in.readings.sensor_time);
        sensors.table = sensor_rows(make_sensor_view(*in.readings.sensor));
    }
    return sensors;
}

ReportSection check_section(const ReportInput& in) {
    ReportSection check{QStringLiteral("Sensorprüfung"), {}, {}, {}};
    if (!in.check || !in.check->started()) {
        check.lines << QStringLiteral("nicht durchgeführt");
        return check;
    }
    check.lines << QStringLiteral("Durchgeführt: ") + check_run_at(*in.check);
    check.table.push_back({QStringLiteral("Schritt"), QStringLiteral("Ergebnis"),
                           QStringLiteral("Ziel"), QStringLiteral("Startwert"),
                           QStringLiteral("Erreicht"), QStringLiteral("Dauer [s]")});
    for (const CheckStepResult& r : in.check->results()) {
        check.table.push_back({check_step_name(r.step), verdict_text(r.verdict),
                               r.target_text(in.check->settings()), r.first_text(),
                               r.reached_text(), QString::number(r.seconds())});
        // A free text, below the table, where it may wrap.
        if (!r.note.isEmpty())
            check.after << QStringLiteral("Notiz zu %1: %2").arg(check_step_name(r.step), r.note);
    }
    return check;
}

QString run_duration(const RunSummary& r) {
    return running_time_text(static_cast<std::int64_t>(r.ticks) * kTickMs);
}

ReportSection runs_section(const ReportInput& in) {
    ReportSection runs{QStringLiteral("Dauertests dieser Sitzung"), {}, {}, {}};
    if (in.runs.empty()) runs.lines << QStringLiteral("keine");
    for (const RunSummary& r : in.runs) {
        runs.lines << QStringLiteral("%1, Datei %2, Start %3, Dauer %4")
                          .arg(r.test, r.file, when(r.started), run_duration(r));
        runs.lines << QStringLiteral(
                          "Anfragen %1, Antworten %2, ohne Antwort %3, Zeilen geschrieben %4, "
                          "Zeilen verloren %5")
                          .arg(r.requests)
                          .arg(r.answers)
                          .arg(r.missed)
                          .arg(r.rows)
                          .arg(r.rows_lost);
        if (!r.counts.empty())
            runs.lines << QStringLiteral("X-Codes (%1): %2").arg(r.codes).arg(run_counts_text(r));
    }
    return runs;
}

ReportSection link_section(const LinkCounts& c) {
    return {QStringLiteral("Leitung"),
            {},
            {{QStringLiteral("Anfragen"), QStringLiteral("Antworten"), QStringLiteral("CRC falsch"),
              QStringLiteral("abgebrochen"), QStringLiteral("zu kurz"),
              QStringLiteral("Ohne Antwort"), QStringLiteral("Bytes übersprungen")},
             {QString::number(c.requests), QString::number(c.answers), QString::number(c.crc_wrong),
              QString::number(c.cut_off), QString::number(c.too_short),
              QString::number(c.unanswered), QString::number(c.discarded_bytes)}},
            {}};
}

ReportSection signature_section() {
    return {QStringLiteral("Unterschrift"),
            {QStringLiteral("Ort, Datum"), QStringLiteral("Unterschrift Techniker"),
             QStringLiteral("Unterschrift Kunde")},
            {},
            {}};
}

// The parts of the JSON beside the report.

// A reading, with whether it was answered.
QJsonObject answered(bool was_answered, QJsonObject o) {
    o.insert(QStringLiteral("answered"), was_answered);
    if (!was_answered) o.insert(QStringLiteral("status"), kKeineAntwort);
    return o;
}

QJsonObject error_json(const ReportInput& in) {
    QJsonObject error;
    if (in.readings.error_code) {
        error.insert(QStringLiteral("code"), *in.readings.error_code);
        error.insert(QStringLiteral("text"), error_memory_text(in));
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

QJsonObject konfig_json(const ReportInput& in, const std::optional<konfig_block_t>& block) {
    QJsonObject konfig;
    if (block) {
        const KonfigTable t = konfig_table(*block);
        QJsonArray bytes;
        for (const auto b : *block) bytes.append(b);
        konfig = {{QStringLiteral("rows"), konfig_rows_json(t)},
                  {QStringLiteral("storm_threshold_kmh"), t.storm},
                  {QStringLiteral("storm"), t.storm_on},
                  {QStringLiteral("wind_delay_s"), t.wind_delay},
                  {QStringLiteral("ethernet"), t.ethernet},
                  {QStringLiteral("values"), bytes}};
    }
    if (in.file)
        konfig.insert(QStringLiteral("file"),
                      QJsonObject{{QStringLiteral("path"), in.file->path},
                                  {QStringLiteral("saved"), in.file->saved},
                                  {QStringLiteral("compare"), file_compare_text(in, block)}});
    return answered(block.has_value(), konfig);
}

QJsonObject sensor_json(const ReportInput& in) {
    QJsonObject sensor;
    if (in.readings.sensor) {
        sensor.insert(QStringLiteral("date"), in.readings.sensor_time.date);
        sensor.insert(QStringLiteral("time"), in.readings.sensor_time.time);
        const auto rows = sensor_rows(make_sensor_view(*in.readings.sensor));
        for (std::size_t i = 1; i < rows.size(); ++i) sensor.insert(rows[i][0], rows[i][1]);
    }
    return answered(in.readings.sensor.has_value(), sensor);
}

QJsonObject check_json(const ReportInput& in) {
    QJsonArray steps;
    for (const CheckStepResult& r : in.check->results())
        steps.append(QJsonObject{{QStringLiteral("step"), check_step_name(r.step)},
                                 {QStringLiteral("verdict"), verdict_text(r.verdict)},
                                 {QStringLiteral("target"), r.target_text(in.check->settings())},
                                 {QStringLiteral("start_value"), r.first_text()},
                                 {QStringLiteral("reached"), r.reached_text()},
                                 {QStringLiteral("seconds"), r.seconds()},
                                 {QStringLiteral("note"), r.note}});
    return {{QStringLiteral("run_at"), check_run_at(*in.check)},
            {QStringLiteral("all_passed"), in.check->all_passed()},
            {QStringLiteral("steps"), steps}};
}

qint64 count(std::uint64_t n) {
    return static_cast<qint64>(n);
}

QJsonArray runs_json(const std::vector<RunSummary>& summaries) {
    QJsonArray runs;
    for (const RunSummary& r : summaries) {
        QJsonObject counts;
        for (const auto& [name, n] : r.counts) counts.insert(name, count(n));
        runs.append(QJsonObject{{QStringLiteral("test"), r.test},
                                {QStringLiteral("file"), r.file},
                                {QStringLiteral("start"), when(r.started)},
                                {QStringLiteral("duration"), run_duration(r)},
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
    return {{QStringLiteral("requests"), count(c.requests)},
            {QStringLiteral("answers"), count(c.answers)},
            {QStringLiteral("crc_wrong"), count(c.crc_wrong)},
            {QStringLiteral("cut_off"), count(c.cut_off)},
            {QStringLiteral("too_short"), count(c.too_short)},
            {QStringLiteral("answers_missed"), count(c.unanswered)},
            {QStringLiteral("bytes_skipped"), count(c.discarded_bytes)}};
}

}  // namespace

QString report_title(const ReportInput& in) {
    const QString site = in.fields.site.trimmed();
    return QStringLiteral("Servicebericht") + (site.isEmpty() ? QString() : u' ' + site) +
           QStringLiteral(", ") + when(in.made);
}

std::vector<ReportSection> report_sections(const ReportInput& in) {
    const std::optional<konfig_block_t> block = read_block(in);
    return {head_section(in),  error_section(in), konfig_section(in, block), sensor_section(in),
            check_section(in), runs_section(in),  link_section(in.link),     signature_section()};
}

QJsonObject report_json(const ReportInput& in) {
    QJsonObject o{{QStringLiteral("date"), in.made.date},
                  {QStringLiteral("time"), in.made.time},
                  {QStringLiteral("technician"), in.fields.technician},
                  {QStringLiteral("site"), in.fields.site},
                  {QStringLiteral("note"), in.fields.note},
                  {QStringLiteral("tool_version"), in.tool_version},
                  {QStringLiteral("port"), in.port}};
    o.insert(QStringLiteral("controller_version"),
             answered(in.readings.version.has_value(),
                      {{QStringLiteral("text"), in.readings.version.value_or(QString())}}));
    o.insert(QStringLiteral("error_memory"), error_json(in));
    o.insert(QStringLiteral("konfig"), konfig_json(in, read_block(in)));
    o.insert(QStringLiteral("sensor_status"), sensor_json(in));
    if (in.check && in.check->started()) o.insert(QStringLiteral("sensor_check"), check_json(in));
    o.insert(QStringLiteral("runs"), runs_json(in.runs));
    o.insert(QStringLiteral("link"), link_json(in.link));
    return o;
}

QString report_json_path(const QString& pdf_path) {
    const QFileInfo pdf(pdf_path);
    const QString base = pdf.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0
                             ? pdf.completeBaseName()
                             : pdf.fileName();
    return pdf.dir().filePath(base + QStringLiteral(".json"));
}

void save_report_json(const QString& pdf_path, const ReportInput& input) {
    const QByteArray bytes = QJsonDocument(report_json(input)).toJson(QJsonDocument::Indented);
    write_file_bytes(report_json_path(pdf_path), bytes);
}
