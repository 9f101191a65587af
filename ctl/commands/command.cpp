/*
 * Holds what the commands share: building the object for a parsed command, the default message for
 * a missing answer, and the test of a file about to be written. make_command hands its host to the
 * object it builds, which reaches options, output and session through it. refused_target returns a
 * text instead of ending the command, so the caller chooses the exit status.
 */
#include "ctl/commands/command.h"

#include "ctl/commands/analyze_command.h"
#include "ctl/commands/endurance_command.h"
#include "ctl/commands/error_memory_command.h"
#include "ctl/commands/history_command.h"
#include "ctl/commands/konfig_file_command.h"
#include "ctl/commands/monitor_command.h"
#include "ctl/commands/ports_command.h"
#include "ctl/commands/read_konfig_command.h"
#include "ctl/commands/report_command.h"
#include "ctl/commands/sensor_check_command.h"
#include "ctl/commands/status_command.h"
#include "ctl/commands/version_command.h"
#include "files/file_errors.h"
#include "files/text_file.h"

// The whole sentence goes through the host, so that a --timeout can replace the usual 1 s in it.
QString Command::no_answer() const {
    return host_.waited(QStringLiteral("Das ZK3 hat nicht innerhalb von 1 s geantwortet."));
}

std::unique_ptr<Command> make_command(CtlCommand command, CommandHost& host) {
    const CtlOptions& o = host.options();
    switch (command) {
        case CtlCommand::Ports:
            return std::make_unique<PortsCommand>(host);
        case CtlCommand::Version:
            return std::make_unique<VersionCommand>(host);
        case CtlCommand::ErrorMemory:
            return std::make_unique<ErrorMemoryCommand>(host);
        case CtlCommand::Status:
            return std::make_unique<StatusCommand>(host);
        case CtlCommand::ReadKonfig:
            return std::make_unique<ReadKonfigCommand>(host);
        case CtlCommand::SendKonfig:
            return std::make_unique<SendKonfigCommand>(host);
        case CtlCommand::Compare:
            return std::make_unique<CompareCommand>(host);
        case CtlCommand::SensorTest:
            return std::make_unique<SensorTestCommand>(host);
        case CtlCommand::ReceptionTest:
            return std::make_unique<ReceptionTestCommand>(host);
        case CtlCommand::Monitor:
            return std::make_unique<MonitorCommand>(host);
        case CtlCommand::Analyze:
            return std::make_unique<AnalyzeCommand>(host);
        case CtlCommand::History:
            return std::make_unique<HistoryCommand>(host);
        case CtlCommand::SensorCheck:
            return std::make_unique<SensorCheckCommand>(host);
        case CtlCommand::Report:
            // The report gets its file and fields as arguments, while the other commands get just
            // the host. The designated initializers must follow the order of the members in
            // ReportFields, or this does not compile.
            return std::make_unique<ReportCommand>(host, o.file,
                                                   ReportFields{.technician = o.technician,
                                                                .site = o.site,
                                                                .note = o.note,
                                                                .customer = o.customer,
                                                                .order = o.order,
                                                                .unit = o.unit});
        // Batch has no object, so the caller gets nullptr and must test for it before use.
        case CtlCommand::Batch:
            break;
    }
    return nullptr;
}

std::optional<QString> refused_target(const QString& file, bool may_use_existing,
                                      const QString& refusal) {
    // This test runs even when may_use_existing is true: leave to replace a file does not cover a
    // target that is rejected here by an exception.
    try {
        refuse_all_but_a_file(file);
    } catch (const EInOutError& e) {
        return file_failure_text(file, e);
    }
    // For an existing a.csv and false this returns "a.csv: " and the refusal; with true the
    // existence is not even looked up.
    if (!may_use_existing && file_exists(file)) return file + QStringLiteral(": ") + refusal;
    return std::nullopt;
}

QString force_replaces() {
    return QStringLiteral("Die Datei gibt es schon; --force ersetzt sie.");
}
