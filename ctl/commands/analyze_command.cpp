/*
 * Turns a run's CSV file into figures on one callback and messages on the other, with an exit
 * status that tells whether the file was usable.
 */
#include "ctl/commands/analyze_command.h"

#include "ctl/ctl_options.h"
#include "diag/run_output.h"
#include "files/file_errors.h"

#include <QJsonDocument>

int run_analyze(const QString& path, bool json, const std::function<void(const QString&)>& out,
                const std::function<void(const QString&)>& err) {
    RunFile run;
    try {
        run = analyze_run_file(path);
    } catch (const EInOutError& e) {
        err(QStringLiteral("%1: %2").arg(path, e.message()));
        return ctl_exit::kFile;
    }
    if (json) {
        out(QString::fromUtf8(QJsonDocument(run_figures_json(run)).toJson(QJsonDocument::Compact)));
    } else {
        out(run_figures_text(run));
    }
    // The figures are already out here, so a refused file gives both figures and message, and
    // still ends with kFile.
    if (!run.refusal.isEmpty()) {
        err(run.refusal);
        return ctl_exit::kFile;
    }
    if (run.nothing_readable()) {
        err(run_unreadable_text(run));
        return ctl_exit::kFile;
    }
    return ctl_exit::kDone;
}
