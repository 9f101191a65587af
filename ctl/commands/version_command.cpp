#include "ctl/commands/version_command.h"

// Prints the version text the session already holds, so the command ends within begin().
void VersionCommand::begin() {
    const QString& version = host_.session().version();
    if (host_.json())
        host_.emit_json({{QStringLiteral("version"), version}});
    else
        host_.out(version);
    host_.finish(ctl_exit::kDone);
}
