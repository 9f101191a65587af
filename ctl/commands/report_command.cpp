/*
 * Produces the service report without a window. The constructor wires a ReportReader to the
 * session; begin starts it, ticks and answers are passed on to it, and its on_done leads to write.
 * write gathers the readings, saves the files and picks the exit status. Missing answers do not
 * prevent the report, they are named in it and in the result.
 */
#include "ctl/commands/report_command.h"

#include "ctl/ctl_options.h"
#include "files/file_errors.h"
#include "program_version.h"
#include "report/report_pdf.h"
#include "session/link_texts.h"

#include <QJsonArray>

// The callbacks capture this, so the command must stay at its address once built; a moved or
// copied one would leave them pointing at the old object.
ReportCommand::ReportCommand(CommandHost& host, QString pdf_path, ReportFields fields)
    : Command(host),
      path_(std::move(pdf_path)),
      fields_(std::move(fields)),
      reader_([this](ReportReader::Ask ask) { host_.session().request_for_report(ask); },
              [this] { return host_.stamp(); }) {
    reader_.on_done = [this] { write(); };
    // The host decides whether to ask again, and its answer goes straight back to the reader.
    reader_.ask_again = [this](ReportReader::Ask) { return host_.ask_again(no_answer()); };
}

std::optional<int> ReportCommand::prepare() {
    if (const auto refused = refused_report_files(path_, host_.options().force, force_replaces()))
        return host_.refuse(ctl_exit::kFile, *refused);
    return std::nullopt;
}

// The visit is what the history holds of this site today, the report's own
// read last; without a history nothing of it was kept.
VisitChanges ReportCommand::visit_changes_kept() const {
    KonfigHistory& history = host_.session().history();
    if (!history.on()) return {};
    VisitKonfigs visit;
    for (const KonfigHistoryEntry& e : history.visit(host_.session().site(), host_.now().date())) {
        // A file that cannot be read is passed over, so it costs the visit only its own entry.
        // Sent and received blocks are told apart, in the order the history gives them.
        const auto read = read_konfig_history_entry(e.path);
        const konfig_block_t* block = std::get_if<konfig_block_t>(&read);
        if (!block) continue;
        if (e.sent)
            visit.sent(*block);
        else
            visit.received(*block);
    }
    return visit_changes(visit.konfigs());
}

void ReportCommand::begin() {
    reader_.start();
}

void ReportCommand::tick() {
    reader_.tick();
}

void ReportCommand::write() {
    LinkSession& link = host_.link();
    ReportInput in;
    in.made = host_.stamp();
    in.fields = fields_;
    in.tool_version = QStringLiteral(ZK3_VERSION);
    in.port = port_short_name(link, link.port_nr());
    in.readings = reader_.readings();
    in.link = link.figures().counts();
    // Collected here, after the reader has finished, because the visit is meant to include the
    // report's own read.
    in.changes = visit_changes_kept();
    if (const auto failed = save_service_report(path_, in)) {
        host_.finish(ctl_exit::kFile, *failed);
        return;
    }
    // Each reading is tested for presence, not value, so an error code of 0 counts as answered.
    const ReportReadings& r = in.readings;
    QJsonArray unanswered;
    if (!r.version) unanswered.append(QStringLiteral("version"));
    if (!r.error_code) unanswered.append(QStringLiteral("error_memory"));
    if (!r.konfig) unanswered.append(QStringLiteral("konfig"));
    if (!r.sensor) unanswered.append(QStringLiteral("sensor_status"));
    if (host_.json())
        host_.emit_json({{QStringLiteral("pdf"), path_},
                         {QStringLiteral("json"), report_json_path(path_)},
                         {QStringLiteral("unanswered"), unanswered}});
    else
        host_.out(QStringLiteral("Servicebericht: ") + path_);
    // The report exists in either case. If just the sensor was silent, unanswered holds
    // "sensor_status" and the command ends with kNoController.
    if (unanswered.isEmpty()) {
        host_.finish(ctl_exit::kDone, QString());
        return;
    }
    QStringList names;
    // The message uses the same keys as the JSON output.
    for (const auto& v : unanswered) names << v.toString();
    host_.finish(ctl_exit::kNoController,
                 QStringLiteral("Im Bericht steht \"keine Antwort\" für: ") + names.join(u", "));
}
