/*
 * Lists the configurations kept in a history folder and tries to read each one, so the list also
 * tells which files no longer load. An unreadable file gets its reason in its own entry and
 * neither stops the list nor changes the exit status. Output leaves through the functions the
 * caller passes in, which keeps the listing independent of a command host.
 */
#include "ctl/commands/history_command.h"

#include "ctl/ctl_options.h"
#include "files/konfig_history.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSettings>
#include <optional>
#include <variant>

QString window_history_folder() {
    // Opened just to learn where the window's settings lie; no value is read. Both names must
    // match the window's own, or the folder would be sought beside other settings.
    const QSettings window(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZK3"),
                           QStringLiteral("zk3konfig"));
    return konfig_history_folder_beside(window.fileName());
}

namespace {

// unreadable carries the reason when the file could not be read, and is empty when it could.
QJsonObject entry_json(const KonfigHistoryEntry& e, const std::optional<QString>& unreadable) {
    const KonfigHistoryNote& note = e.note;
    // A sequence of 0 stands for none and becomes null, so it cannot be taken for a real number.
    // readable is present in each entry, while the reason is added below only if there is one.
    QJsonObject o{
        {QStringLiteral("time"), e.when.toString(Qt::ISODate)},
        {QStringLiteral("direction"), e.sent ? QStringLiteral("sent") : QStringLiteral("received")},
        {QStringLiteral("version"), e.version},
        {QStringLiteral("file"), QDir::toNativeSeparators(e.path)},
        {QStringLiteral("sequence"), note.sequence == 0
                                         ? QJsonValue(QJsonValue::Null)
                                         : QJsonValue(static_cast<qint64>(note.sequence))},
        {QStringLiteral("readable"), !unreadable.has_value()}};
    // Empty notes leave their key out, so a reader must expect it to be missing and not look for
    // an empty string.
    if (!note.site.isEmpty()) o.insert(QStringLiteral("site"), note.site);
    if (!note.unit.isEmpty()) o.insert(QStringLiteral("unit"), note.unit);
    if (!note.konfig_file.isEmpty())
        o.insert(QStringLiteral("konfig_file"), QDir::toNativeSeparators(note.konfig_file));
    if (unreadable) o.insert(QStringLiteral("unreadable"), *unreadable);
    return o;
}

// "02.01.2027 10:11:12  gesendet   ZK3 V1.07  <path>", then what the note
// knows and why the file cannot be read.
QString entry_line(const KonfigHistoryEntry& e, const std::optional<QString>& unreadable) {
    const KonfigHistoryNote& note = e.note;
    // The space after "gesendet" brings it to the nine letters of "empfangen", and a missing
    // version becomes "-", so the fields keep their places from line to line.
    QStringList parts{e.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                      e.sent ? QStringLiteral("gesendet ") : QStringLiteral("empfangen"),
                      e.version.isEmpty() ? QStringLiteral("-") : e.version,
                      QDir::toNativeSeparators(e.path)};
    // A site may span several lines; joining them keeps the entry on one. "Nord\nHalle 2" is
    // printed as "Nord, Halle 2".
    if (!note.site.isEmpty())
        parts << QStringLiteral("Anlage: ") +
                     note.site.split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral(", "));
    if (!note.unit.isEmpty()) parts << QStringLiteral("Gerät: ") + note.unit;
    if (!note.konfig_file.isEmpty())
        parts << QStringLiteral("Datei: ") + QDir::toNativeSeparators(note.konfig_file);
    if (unreadable) parts << QStringLiteral("nicht lesbar: ") + *unreadable;
    return parts.join(QStringLiteral("  "));
}

}  // namespace

int run_history_list(const QString& folder, bool json,
                     const std::function<void(const QString&)>& out,
                     const std::function<void(const QJsonObject&)>& emit_object) {
    for (const KonfigHistoryEntry& e : KonfigHistory(folder).list()) {
        // Read for the outcome alone: a text in the variant is the reason for the failure, and a
        // block that loads is dropped.
        const auto content = read_konfig_history_entry(e.path);
        const QString* why = std::get_if<QString>(&content);
        const std::optional<QString> unreadable = why ? std::optional(*why) : std::nullopt;
        // An empty std::function tests false, so a caller without emit_object still gets JSON, as
        // compact text with one object to a line.
        if (json && emit_object)
            emit_object(entry_json(e, unreadable));
        else if (json)
            out(QString::fromUtf8(
                QJsonDocument(entry_json(e, unreadable)).toJson(QJsonDocument::Compact)));
        else
            out(entry_line(e, unreadable));
    }
    // An empty history is no failure: nothing is printed and the status is the same.
    return ctl_exit::kDone;
}
