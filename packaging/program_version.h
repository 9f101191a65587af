#pragma once
// What --version prints, the same for every program of the project.

#include "zk3_version.h"

#include <QString>
#include <QtGlobal>

inline QString program_version_text(const QString& program) {
    return QStringLiteral("%1 %2\nQt %3\n")
        .arg(program, QStringLiteral(ZK3_VERSION), QString::fromLatin1(qVersion()));
}
