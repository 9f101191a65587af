#pragma once
// The history of configurations: every block received from a controller or
// sent to one, kept as a configuration file (one line of 96 numbers, CR LF)
// in a folder of its own. A file's name holds the date and time, whether it
// was received or sent, and the controller's version when known:
// "2027-01-02_10-11-12_empfangen_ZK3 V1.07.txt". The oldest files beyond
// the limit are removed; files of other names in the folder are left alone.

#include "link/telegramme.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct KonfigHistoryEntry {
    QString path;
    QDateTime when;
    bool sent = false;
    QString version;  // empty when unknown
    int number = 0;   // "(2)" for the second in one second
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

    // Writes the block and removes the oldest files beyond the limit.
    // Never raises: the failure's text, or nothing when it is kept.
    std::optional<QString> keep(const konfig_block_t& block, bool sent, const QString& version,
                                const QDateTime& when);
    // The first of a run of failures, to be said once; nothing otherwise.
    std::optional<QString> keep_and_tell(const konfig_block_t& block, bool sent,
                                         const QString& version, const QDateTime& when);

    // Newest first.
    std::vector<KonfigHistoryEntry> list() const;

    // The name of a file of the history, without the folder.
    static QString file_name(bool sent, const QString& version, const QDateTime& when);
    static std::optional<KonfigHistoryEntry> parse_name(const QString& file_name);

  private:
    QString folder_;
    int limit_ = kDefaultLimit;
    bool failing_ = false;
};

// The history folder beside a settings file: "<its folder>/Verlauf".
QString konfig_history_folder_beside(const QString& settings_file);

// The text said once when the history cannot be written.
QString konfig_history_failure(const QString& folder, const QString& reason);
