#include "files/konfig_history.h"

#include "files/file_errors.h"
#include "files/file_io.h"
#include "files/konfig_file.h"
#include "files/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace {

const QString kWhenFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// Letters a file name holds on every system; anything else becomes "_".
QString name_safe(const QString& text) {
    QString out;
    for (QChar c : text.trimmed())
        out += (c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u'-' || c == u'+')
                   ? c
                   : QChar(u'_');
    return out.left(40);
}

}  // namespace

QString KonfigHistory::file_name(bool sent, const QString& version, const QDateTime& when) {
    QString name = when.toString(kWhenFormat) +
                   (sent ? QStringLiteral("_gesendet") : QStringLiteral("_empfangen"));
    const QString v = name_safe(version);
    if (!v.isEmpty()) name += u'_' + v;
    return name + QStringLiteral(".txt");
}

std::optional<KonfigHistoryEntry> KonfigHistory::parse_name(const QString& file_name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})_(empfangen|gesendet)(?:_(.*?))"
                       "?(?:\\((\\d+)\\))?"
                       "\\.txt$"));
    const QRegularExpressionMatch m = pattern.match(file_name);
    if (!m.hasMatch()) return std::nullopt;
    KonfigHistoryEntry e;
    e.when = QDateTime::fromString(m.captured(1), kWhenFormat);
    if (!e.when.isValid()) return std::nullopt;
    e.sent = m.captured(2) == QStringLiteral("gesendet");
    e.version = m.captured(3);
    e.number = m.captured(4).toInt();
    return e;
}

std::optional<QString> KonfigHistory::keep(const konfig_block_t& block, bool sent,
                                           const QString& version, const QDateTime& when) {
    if (!on()) return std::nullopt;
    try {
        if (!QDir().mkpath(folder_)) raise_io_error(QFileInfo(folder_).exists() ? ENOTDIR : EACCES);
        // Files of one second are numbered in their order, whatever their kind.
        const QDir dir(folder_);
        const QString base = file_name(sent, version, when);
        const qsizetype same_second =
            dir.entryList({when.toString(kWhenFormat) + QStringLiteral("_*.txt")}, QDir::Files)
                .size();
        QString path = dir.filePath(base);
        for (qsizetype n = same_second + 1; n > 1 && n < 1000; ++n) {
            path = dir.filePath(base.chopped(4) + QStringLiteral("(%1).txt").arg(n));
            if (!file_io::name_taken(path)) break;
        }
        if (same_second == 0 && file_io::name_taken(path)) raise_io_error(EEXIST);
        const QByteArray bytes = to_windows1252(konfig_line(block)) + "\r\n";
        bool written = false;
        write_file(path, [&](QByteArray& piece) {
            if (written) return false;
            piece = bytes;
            return written = true;
        });
    } catch (const EInOutError& e) {
        return konfig_history_failure(folder_, e.message());
    }
    std::vector<KonfigHistoryEntry> all = list();
    for (std::size_t i = static_cast<std::size_t>(limit_); i < all.size(); ++i)
        QFile::remove(all[i].path);
    return std::nullopt;
}

std::optional<QString> KonfigHistory::keep_and_tell(const konfig_block_t& block, bool sent,
                                                    const QString& version, const QDateTime& when) {
    const std::optional<QString> failure = keep(block, sent, version, when);
    const bool first = failure && !failing_;
    failing_ = failure.has_value();
    return first ? failure : std::nullopt;
}

std::vector<KonfigHistoryEntry> KonfigHistory::list() const {
    std::vector<KonfigHistoryEntry> out;
    if (!on()) return out;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        std::optional<KonfigHistoryEntry> e = parse_name(name);
        if (!e) continue;
        e->path = dir.filePath(name);
        out.push_back(*e);
    }
    std::sort(out.begin(), out.end(), [](const KonfigHistoryEntry& a, const KonfigHistoryEntry& b) {
        return a.when != b.when ? a.when > b.when : a.number > b.number;
    });
    return out;
}

QString konfig_history_folder_beside(const QString& settings_file) {
    return QFileInfo(settings_file).absoluteDir().filePath(QStringLiteral("Verlauf"));
}

QString konfig_history_failure(const QString& folder, const QString& reason) {
    return QStringLiteral("Der Verlauf der Konfigurationen kann nicht geschrieben werden (%1): %2")
        .arg(QDir::toNativeSeparators(folder), reason);
}
