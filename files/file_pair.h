#pragma once
// Two files that belong together (a report and its data beside it), written
// as one: both names are checked before any work is asked for, both are
// written to new files beside their targets, then moved into place one after
// the other. Neither is ever written through a symbolic link, and a failure
// leaves the old files as they were and nothing of ours behind.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Why PATH may not take one of the pair; nothing when it may. Only a free
// name, or a regular file when may_replace (else `refusal` is said), passes:
// never a folder, a FIFO, a device or a symbolic link. The text names the
// file: "<path>: Ist ein Ordner."
std::optional<QString> refused_pair_target(const QString& path, bool may_replace,
                                           const QString& refusal);

struct PairFile {
    QString path;
    QByteArray bytes;
};

// Moves a file to a new name, replacing a name there without writing
// through it; 0 or the failure's errno.
using RenameFile = std::function<int(const QString& from, const QString& to)>;
int rename_file(const QString& from, const QString& to);

// Writes first, then second: both to new files in their folders, then first
// moved into place (an old one kept aside), then second. When second cannot
// be moved into place, first's old file is put back (or the new one taken
// away when there was none). Nothing when both are in place; otherwise the
// message, naming the file that failed and, after a failed second, whether
// the first is as it was.
std::optional<QString> write_file_pair(const PairFile& first, const PairFile& second,
                                       const RenameFile& rename = rename_file);
