/*
 * Keeps configuration blocks as numbered text files with a JSON note beside each, and reads,
 * orders and describes them for display. Writing runs through keep(): it takes the folder's lock,
 * lists what is there, gives the new entry the next sequence, creates the entry and its note, then
 * removes what lies beyond the limit. The folder itself is the only store, so list() reads names
 * and notes from disk at every call. The sequence in the notes links the two halves: keep()
 * assigns it and konfig_history_newer sorts by it first. Failures inside keep() are raised as
 * EInOutError and come out as text.
 */
#include "files/konfig_history.h"

#include "files/file_errors.h"
#include "files/file_io.h"
#include "files/konfig_file.h"
#include "files/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace {

constexpr QLatin1String kWhenFormat("yyyy-MM-dd_HH-mm-ss");
// Held while an entry is written and the oldest removed, by every program
// that writes to the folder.
constexpr QLatin1String kLockName(".zk3konfig.lock");
constexpr int kLockWaitMs = 2000;
// QLockFile may treat a lock file older than this as left behind and take it over, so the work
// done under the lock has to stay well below ten seconds.
constexpr int kStaleLockMs = 10000;
constexpr int kNumbersPerSecond = 999;
constexpr qint64 kNoteMaxBytes = qint64{64} * 1024;

constexpr QLatin1String kSequenceKey("sequence");
constexpr QLatin1String kSiteKey("site");
constexpr QLatin1String kUnitKey("unit");
constexpr QLatin1String kFileKey("konfig_file");

// Letters a file name holds on every system; anything else becomes "_".
QString name_safe(const QString& text) {
    // Parentheses become "_" too, which keeps a version from being mistaken for the entry's
    // number: "V1 (2)" is stored as "V1 _2_", and parse_name finds no "(2)" in it.
    QString out;
    for (QChar c : text.trimmed())
        out += (c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u'-' || c == u'+')
                   ? c
                   : QChar(u'_');
    return out.left(40);
}

// The entry's name, numbered from the second of its second on: "(2)", "(3)".
QString numbered(const QString& base, qsizetype n) {
    // The four characters cut off are ".txt", so base must end in it: "x.txt" with n = 2 gives
    // "x(2).txt".
    return n < 2 ? base : base.chopped(4) + QStringLiteral("(%1).txt").arg(n);
}

// Creates the entry under the first free name of its second. A name another
// program took meanwhile is passed over, never written over.
QString create_entry(const QDir& dir, const QString& base, const QDateTime& when,
                     const QByteArray& bytes, const std::function<void(const QString&)>& hook) {
    // Counts every entry of that second, received or sent and of whatever version, so the number
    // also orders entries of different names. After one "_empfangen" entry, a "_gesendet" entry of
    // the same second starts at n = 2 and gets "(2)".
    const qsizetype same_second =
        dir.entryList({when.toString(kWhenFormat) + QStringLiteral("_*.txt")}, QDir::Files).size();
    for (qsizetype n = same_second == 0 ? 1 : same_second + 1; n <= kNumbersPerSecond; ++n) {
        QString path = dir.filePath(numbered(base, n));
        if (file_io::name_taken(path)) continue;
        if (hook) hook(path);
        // Creating the file is what settles who owns the name; the test above only saves a try.
        // EEXIST means another program was faster and the next number is tried, while any other
        // error would meet the next name as well and ends the search.
        const int err = file_io::create_new_file(path, bytes);
        if (err == 0) return path;
        if (err != EEXIST) raise_io_error(err);
    }
    // Reached when no number up to 999 was free for this second.
    raise_io_error(EEXIST);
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
    // The version is matched as short as possible so that a trailing "(2)" goes to the number:
    // "..._empfangen_ZK3 V1.07(2).txt" gives version "ZK3 V1.07" and number 2. Both parts may be
    // missing, which leaves an empty version and number 0.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})_(empfangen|gesendet)(?:_(.*?))"
                       "?(?:\\((\\d+)\\))?"
                       "\\.txt$"));
    const QRegularExpressionMatch m = pattern.match(file_name);
    if (!m.hasMatch()) return std::nullopt;
    KonfigHistoryEntry e;
    e.when = QDateTime::fromString(m.captured(1), kWhenFormat);
    // The pattern checks only the count of digits; a name with month 13 matches it and is turned
    // away here.
    if (!e.when.isValid()) return std::nullopt;
    e.sent = m.captured(2) == QStringLiteral("gesendet");
    e.version = m.captured(3);
    e.number = m.captured(4).toInt();
    return e;
}

QString KonfigHistory::note_path(const QString& entry_path) {
    return entry_path + QStringLiteral(".json");
}

QByteArray KonfigHistory::note_bytes(const KonfigHistoryNote& note) {
    // The sequence is written even when nothing else is known, because read_note takes a note
    // without a positive sequence for none at all.
    QJsonObject o{{kSequenceKey, static_cast<qint64>(note.sequence)}};
    if (!note.site.isEmpty()) o.insert(kSiteKey, note.site);
    if (!note.unit.isEmpty()) o.insert(kUnitKey, note.unit);
    if (!note.konfig_file.isEmpty()) o.insert(kFileKey, QDir::toNativeSeparators(note.konfig_file));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<KonfigHistoryNote> KonfigHistory::read_note(const QString& entry_path) {
    QByteArray bytes;
    try {
        bytes = read_file_bytes(note_path(entry_path), kNoteMaxBytes);
    } catch (const EInOutError&) {
        // An unreadable note is no failure of the entry: list() still shows it, with sequence 0
        // and so older than every numbered one.
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing key or a value that is no whole number gives 0, which the next line refuses.
    const qint64 sequence = o.value(kSequenceKey).toInteger(0);
    if (sequence <= 0) return std::nullopt;
    return KonfigHistoryNote{static_cast<std::uint64_t>(sequence), o.value(kSiteKey).toString(),
                             o.value(kUnitKey).toString(), o.value(kFileKey).toString()};
}

std::optional<QString> KonfigHistory::keep(const konfig_block_t& block, bool sent,
                                           const QString& version, const QDateTime& when,
                                           const KonfigHistoryNote& note) {
    if (!on()) return std::nullopt;
    QString written;
    std::optional<QLockFile> lock;
    try {
        // mkpath tells only that it failed, so the error number is chosen here: ENOTDIR when
        // something already stands at the path, otherwise EACCES.
        if (!QDir().mkpath(folder_)) raise_io_error(QFileInfo(folder_).exists() ? ENOTDIR : EACCES);
        const QDir dir(folder_);
        lock.emplace(dir.filePath(kLockName));
        lock->setStaleLockTime(kStaleLockMs);
        // Without the lock (another program hangs on to it) the entry is still
        // written under a name of its own; only the removal waits for the next.
        if (!lock->tryLock(kLockWaitMs)) lock.reset();
        // Listed after the wait for the lock, so that entries another program wrote meanwhile
        // count towards the sequence and the limit.
        std::vector<KonfigHistoryEntry> all = list();
        KonfigHistoryNote numbered_note = note;
        // The list is sorted newest first, so its front holds the highest sequence: 41 there gives
        // 42. When no entry has a note the front holds 0 and counting starts at 1. Two programs
        // writing without the lock can arrive at the same number; the time in the name then
        // decides between them.
        numbered_note.sequence = all.empty() ? 1 : all.front().note.sequence + 1;
        const QByteArray bytes = to_windows1252(konfig_line(block)) + "\r\n";
        written = create_entry(dir, file_name(sent, version, when), when, bytes, before_create);
        try {
            write_file_bytes(note_path(written), note_bytes(numbered_note));
        } catch (const EInOutError&) {
            // Without its note it would count as the oldest: whole or not at all.
            file_io::remove_file(written);
            throw;
        }
        // The entry and its note are complete here, so this counts as success even though nothing
        // is removed.
        if (!lock) return std::nullopt;
        // Nobody else writes while the lock is held: the list is the one
        // before, with the new entry as the newest.
        all.insert(all.begin(), KonfigHistoryEntry{written, when, sent, version, 0, numbered_note});
        // Index 0 is the new entry, so a limit of at least 1 spares it. With limit 500 and 501
        // entries only index 500 goes. A file that cannot be deleted raises nothing; it shows up
        // in the next list() and is tried again.
        for (std::size_t i = static_cast<std::size_t>(limit_); i < all.size(); ++i) {
            QFile::remove(all[i].path);
            QFile::remove(note_path(all[i].path));
        }
    } catch (const EInOutError& e) {
        return konfig_history_failure(folder_, e.message());
    }
    return std::nullopt;
}

std::optional<QString> KonfigHistory::keep_and_tell(const konfig_block_t& block, bool sent,
                                                    const QString& version, const QDateTime& when,
                                                    const KonfigHistoryNote& note) {
    const std::optional<QString> failure = keep(block, sent, version, when, note);
    // failing_ still holds the result of the call before, so it must be read before it is set.
    // Failure, failure, success, failure gives the text, nothing, nothing, and the text again.
    const bool first = failure && !failing_;
    failing_ = failure.has_value();
    return first ? failure : std::nullopt;
}

// Used as the order for std::sort, so it must stay strict: two equal entries are not newer than
// each other. The path comes last only to give entries equal in all else a fixed order.
bool konfig_history_newer(const KonfigHistoryEntry& a, const KonfigHistoryEntry& b) {
    if (a.note.sequence != b.note.sequence) return a.note.sequence > b.note.sequence;
    if (a.when != b.when) return a.when > b.when;
    if (a.number != b.number) return a.number > b.number;
    return a.path > b.path;
}

std::vector<KonfigHistoryEntry> KonfigHistory::list() const {
    std::vector<KonfigHistoryEntry> out;
    if (!on()) return out;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        std::optional<KonfigHistoryEntry> e = parse_name(name);
        if (!e) continue;
        e->path = dir.filePath(name);
        // Without a note the default one stays, with sequence 0.
        if (auto note = read_note(e->path)) e->note = std::move(*note);
        out.push_back(std::move(*e));
    }
    std::sort(out.begin(), out.end(), konfig_history_newer);
    return out;
}

std::vector<KonfigHistoryEntry> KonfigHistory::visit(const QString& site, const QDate& day) const {
    std::vector<KonfigHistoryEntry> out;
    const QString wanted = site.trimmed();
    // Entries without a site have an empty text as well; without this return an empty search would
    // match them all.
    if (wanted.isEmpty()) return out;
    const std::vector<KonfigHistoryEntry> all = list();
    // list() is newest first, so walking it backwards gives the oldest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->note.site == wanted && it->when.date() == day) out.push_back(*it);
    return out;
}

std::variant<konfig_block_t, QString> read_konfig_history_entry(const QString& path) {
    QByteArray bytes;
    try {
        // One byte more than allowed is asked for, so a file of exactly the maximum can be told
        // from a larger one without reading the rest.
        bytes = read_file_bytes(path, kKonfigFileMaxBytes + 1);
    } catch (const EInOutError& e) {
        return e.message() + u'.';
    }
    if (bytes.size() > kKonfigFileMaxBytes) return QStringLiteral("Die Datei ist zu groß.");
    if (bytes.trimmed().isEmpty()) return QStringLiteral("Die Datei ist leer.");
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u == 0x7f)
            return QStringLiteral("Die Datei ist keine Textdatei.");
    }
    QByteArray line;
    // Takes the first line that is not blank; lines after it are not looked at. Trimming also
    // removes the CR of a CR LF.
    for (const QByteArray& l : bytes.split('\n')) {
        if (!l.trimmed().isEmpty()) {
            line = l.trimmed();
            break;
        }
    }
    // Empty fields count, so a ";" at the end of the line makes 97 fields and the entry is
    // refused.
    const QList<QByteArray> fields = line.split(';');
    if (fields.size() != 96)
        return QStringLiteral("Die Zeile hat %1 statt 96 Felder.").arg(fields.size());
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}$"));
    konfig_block_t block{};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString text = from_windows1252(fields[i].trimmed());
        const int value = text.toInt();
        // toInt alone is too lenient: it gives 0 for text and accepts signs such as "+5". The
        // pattern demands one to three plain digits, and the comparison then stops 256 to 999
        // before the cast to a byte would wrap them.
        if (!number.match(text).hasMatch() || value > 255)
            return QStringLiteral("Feld %1 ist keine Zahl von 0 bis 255: „%2“.")
                .arg(i + 1)
                .arg(text.left(20));
        block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return block;
}

namespace {

QString first_line(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(u'\n');
    // "Rathaus", a line break and "Keller" become "Rathaus …", which keeps a site of several lines
    // on one line of the caption.
    return end < 0 ? trimmed : trimmed.left(end).trimmed() + QStringLiteral(" …");
}

}  // namespace

QString konfig_history_caption(const KonfigHistoryEntry& entry,
                               const std::optional<QString>& unreadable) {
    // All three texts go into a single arg() call, so a "%1" inside a version taken from a file
    // name is not replaced in turn.
    QString caption =
        QStringLiteral("%1  %2  %3")
            .arg(entry.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                 entry.sent ? QStringLiteral("gesendet") : QStringLiteral("empfangen"),
                 entry.version);
    QStringList known;
    const KonfigHistoryNote& note = entry.note;
    if (!note.site.isEmpty()) known << QStringLiteral("Anlage: ") + first_line(note.site);
    if (!note.unit.isEmpty()) known << QStringLiteral("Gerät: ") + note.unit;
    if (!note.konfig_file.isEmpty())
        known << QStringLiteral("Datei: ") + QFileInfo(note.konfig_file).fileName();
    if (!known.isEmpty()) caption += u'\n' + known.join(QStringLiteral("  "));
    if (unreadable) caption += QStringLiteral("\nnicht lesbar: ") + *unreadable;
    return caption;
}

QString konfig_history_details(const KonfigHistoryEntry& entry) {
    QStringList lines;
    const KonfigHistoryNote& note = entry.note;
    if (!note.site.isEmpty()) lines << QStringLiteral("Anlage: ") + note.site.trimmed();
    if (!note.unit.isEmpty()) lines << QStringLiteral("Gerät: ") + note.unit;
    if (!note.konfig_file.isEmpty())
        lines << QStringLiteral("Datei: ") + QDir::toNativeSeparators(note.konfig_file);
    lines << QStringLiteral("Im Verlauf: ") + QDir::toNativeSeparators(entry.path);
    return lines.join(u'\n');
}

// entries is the total including the unreadable ones: 6 and 2 give "6 Einträge, 2 davon nicht
// lesbar".
QString konfig_history_count_text(std::size_t entries, std::size_t unreadable) {
    if (entries == 0) return QStringLiteral("Der Verlauf ist leer.");
    QString text =
        entries == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(entries);
    if (unreadable > 0) text += QStringLiteral(", %1 davon nicht lesbar").arg(unreadable);
    return text;
}

QString konfig_history_folder_beside(const QString& settings_file) {
    // absoluteDir makes the result absolute even when the settings path is relative.
    return QFileInfo(settings_file).absoluteDir().filePath(QStringLiteral("Verlauf"));
}

QString konfig_history_failure(const QString& folder, const QString& reason) {
    return QStringLiteral("Der Verlauf der Konfigurationen kann nicht geschrieben werden (%1): %2")
        .arg(QDir::toNativeSeparators(folder), reason);
}
