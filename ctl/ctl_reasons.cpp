#include "ctl/ctl_reasons.h"

#include "ctl/ctl_options.h"

const std::array<CtlReasonEntry, 11> kCtlReasons{{
    {CtlReason::PortInUse, "port_in_use", ctl_exit::kNoController},
    {CtlReason::NoPort, "no_port", ctl_exit::kNoController},
    {CtlReason::NoController, "no_controller", ctl_exit::kNoController},
    {CtlReason::NoAnswer, "no_answer", ctl_exit::kNoController},
    {CtlReason::LineLost, "line_lost", ctl_exit::kNoController},
    {CtlReason::Refused, "refused", ctl_exit::kDisagreed},
    {CtlReason::File, "file", ctl_exit::kFile},
    {CtlReason::Usage, "usage", ctl_exit::kUsage},
    {CtlReason::Interrupted, "interrupted", ctl_exit::kNoController},
    {CtlReason::NotFound, "not_found", ctl_exit::kNoController},
    {CtlReason::BrokenAnswer, "broken_answer", ctl_exit::kNoController},
}};

namespace {

const CtlReasonEntry& entry(CtlReason reason) {
    for (const CtlReasonEntry& e : kCtlReasons)
        if (e.reason == reason) return e;
    return kCtlReasons[0];
}

}  // namespace

const char* reason_key(CtlReason reason) {
    return entry(reason).key;
}

int reason_exit_code(CtlReason reason) {
    return entry(reason).exit_code;
}

CtlReason reason_of_exit(int exit_code) {
    switch (exit_code) {
        case ctl_exit::kDisagreed:
            return CtlReason::Refused;
        case ctl_exit::kUsage:
            return CtlReason::Usage;
        case ctl_exit::kFile:
            return CtlReason::File;
        default:
            return CtlReason::NoAnswer;
    }
}

QString reason_line(CtlReason reason, const QString& text) {
    return QLatin1String(reason_key(reason)) + QStringLiteral(": ") + text;
}
