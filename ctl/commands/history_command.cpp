#include "ctl/commands/history_command.h"

#include "ctl/ctl_options.h"
#include "files/konfig_history.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

QString window_history_folder() {
    const QSettings window(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZK3"),
                           QStringLiteral("zk3konfig"));
    return konfig_history_folder_beside(window.fileName());
}

int run_history_list(const QString& folder, bool json,
                     const std::function<void(const QString&)>& out) {
    for (const KonfigHistoryEntry& e : KonfigHistory(folder).list()) {
        const QString path = QDir::toNativeSeparators(e.path);
        if (json) {
            const QJsonObject o{{QStringLiteral("time"), e.when.toString(Qt::ISODate)},
                                {QStringLiteral("direction"),
                                 e.sent ? QStringLiteral("sent") : QStringLiteral("received")},
                                {QStringLiteral("version"), e.version},
                                {QStringLiteral("file"), path}};
            out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        } else {
            out(QStringLiteral("%1  %2  %3  %4")
                    .arg(e.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                         e.sent ? QStringLiteral("gesendet ") : QStringLiteral("empfangen"),
                         e.version.isEmpty() ? QStringLiteral("-") : e.version, path));
        }
    }
    return ctl_exit::kDone;
}
