#pragma once
// The history of configurations: every block received from a controller or
// sent to one, kept as a configuration file (one line of 96 numbers, CR LF)
// in a folder of its own. A file's name holds the date and time, whether it
// was received or sent, and the controller's version when known:
// "2027-01-02_10-11-12_empfangen_ZK3 V1.07.txt". Beside each file,
// "<its name>.json" holds its note: the number of its place in the order the
// entries were written, and the site, unit and configuration file it belongs
// to. That order, not the times in the names (a clock can go back), decides
// which are newest; the oldest beyond the limit are removed. Files of other
// names in the folder are left alone. Any number of programs may write to
// one folder at once: each entry gets a name of its own.

#include "link/telegramme.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// What is known of an entry beside its block.
struct KonfigHistoryNote {
    // Its place in the order the entries were written, from 1; 0 for an
    // entry without a note, which counts as older than every numbered one.
    std::uint64_t sequence = 0;
    QString site;         // the site typed in the session that wrote it; empty: none
    QString unit;         // the unit it was written for; empty: none
    QString konfig_file;  // the configuration file it was loaded from or saved to; empty: none
};

struct KonfigHistoryEntry {
    QString path;
    QDateTime when;
    bool sent = false;
    QString version;  // empty when unknown
    int number = 0;   // "(2)" for the second in one second
    KonfigHistoryNote note;
};

class KonfigHistory {
  public:
    static constexpr int kDefaultLimit = 500;

    // No folder: nothing is kept.
    KonfigHistory() = default;
    explicit KonfigHistory(QString folder, int limit = kDefaultLimit)
        : folder_(std::move(folder)), limit_(limit) {}

    const QString& folder() const { return folder_; }
    bool on() const { return !folder_.isEmpty(); }
    int limit() const { return limit_; }
    // At least 1; the oldest files beyond it go at the next keep().
    void set_limit(int limit) { limit_ = std::max(limit, 1); }

    // Writes the block and its note (the sequence is given here) and removes
    // the oldest entries beyond the limit, never the one just written. Never
    // raises: the failure's text, or nothing when it is kept.
    std::optional<QString> keep(const konfig_block_t& block, bool sent, const QString& version,
                                const QDateTime& when, const KonfigHistoryNote& note = {});
    // The first of a run of failures, to be said once; nothing otherwise.
    std::optional<QString> keep_and_tell(const konfig_block_t& block, bool sent,
                                         const QString& version, const QDateTime& when,
                                         const KonfigHistoryNote& note = {});

    // Newest first, in the order written.
    std::vector<KonfigHistoryEntry> list() const;
    // The entries of one visit: those of this site (the same text) named with
    // this day, oldest first.
    std::vector<KonfigHistoryEntry> visit(const QString& site, const QDate& day) const;

    // The name of a file of the history, without the folder.
    static QString file_name(bool sent, const QString& version, const QDateTime& when);
    static std::optional<KonfigHistoryEntry> parse_name(const QString& file_name);
    // Where an entry's note stands: "<entry>.json".
    static QString note_path(const QString& entry_path);
    // The note's bytes: a JSON object in UTF-8, a key only for what is known.
    static QByteArray note_bytes(const KonfigHistoryNote& note);
    // The note read back; nothing when it is missing or not one of ours.
    static std::optional<KonfigHistoryNote> read_note(const QString& entry_path);

    // For tests: called after a name was found free and before the entry is
    // created under it, as when another program takes it in between.
    std::function<void(const QString& path)> before_create;

  private:
    QString folder_;
    int limit_ = kDefaultLimit;
    bool failing_ = false;
};

// Newer first: the later sequence, then (for entries without a note) the
// later time and number.
bool konfig_history_newer(const KonfigHistoryEntry& a, const KonfigHistoryEntry& b);

// The block an entry holds, or why it cannot be read ("Die Datei ist leer.").
// Only a file as the history writes it is read: one line of 96 numbers from
// 0 to 255.
std::variant<konfig_block_t, QString> read_konfig_history_entry(const QString& path);

// How "Verlauf…" names an entry: "02.01.2027 15:04:36  gesendet  ZK3 V1.07",
// below it what its note knows ("Anlage: Rathaus  Gerät: 4711  Datei:
// anlage.txt") and, for one that cannot be read, why.
QString konfig_history_caption(const KonfigHistoryEntry& entry,
                               const std::optional<QString>& unreadable);
// Its tooltip: the whole site, the configuration file's and the entry's paths.
QString konfig_history_details(const KonfigHistoryEntry& entry);
// "1 Eintrag", "6 Einträge, 2 davon nicht lesbar", "Der Verlauf ist leer."
QString konfig_history_count_text(std::size_t entries, std::size_t unreadable);

// The history folder beside a settings file: "<its folder>/Verlauf".
QString konfig_history_folder_beside(const QString& settings_file);

// The text said once when the history cannot be written.
QString konfig_history_failure(const QString& folder, const QString& reason);
