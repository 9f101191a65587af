#pragma once
// The page "ZK3 Konfiguration" as a face of the session: checking and
// sending, reading back, comparing and checking after sending, the answers
// to a send, and the configuration files.

#include "config/konfig_build.h"
#include "config/konfig_check.h"
#include "config/ui/konfig_history_dialog.h"
#include "config/ui/konfig_page.h"
#include "files/konfig_history.h"
#include "link/telegramme.h"
#include "report/service_report.h"
#include "session/zk3_session.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class PageHost;
class StringGrid;
class TCSVReader;
class Zk3Session;
enum class ShortReply;
struct KonfigSpread;

// It hears the session's answers to a send, the configurations received and
// the checks' outcomes itself.
class KonfigControl : private SessionListener {
  public:
    KonfigControl(KonfigPage& page, Zk3Session& session, PageHost& host);
    ~KonfigControl() override;

    // Start-up, once: the block empty, the file reader ready.
    void start();

    // The page's buttons.
    void request_konfig();
    void send_konfig();
    void compare_konfig();  // "Vergleichen"
    void save_konfig_to_file();
    void load_konfig_from_file();

    konfig_block_t& block() { return konfig_block_; }
    // The configuration file last loaded or saved, for the service report.
    const std::optional<ReportKonfigFile>& last_file() const { return last_file_; }

    // Every block sent or received goes into the history; off without a folder.
    void use_history(KonfigHistory history);
    KonfigHistory& history();

    // "Verlauf…": the history's files, their differences to the page, and
    // "Auf die Seite laden"; not modal.
    void open_history();
    KonfigHistoryDialog* history_dialog() const { return history_dialog_; }
    // Loads a configuration file onto the page, as "Konfig aus Datei laden" does.
    void load_konfig_path(const QString& path);
    void tell_not_carried(const std::vector<KonfigDifference>& not_carried);
    // Ctrl+Z, "Seite zurück": the page as it was before the last load,
    // read-back or history load.
    void undo_page();
    // The text the status bar shows when a read-back replaced typed values.
    static QString overwritten_notice(const QStringList& changes);
    // Told when the user sets the history's limit, to be remembered.
    std::function<void(int)> on_history_limit;

  private:
    // The session's news for this page.
    void short_reply(ShortReply reply) override;
    void konfig_received(const std::array<QString, 96>& texts) override;
    // It answered no check and went onto the page.
    void konfig_spread(const KonfigSpread& spread) override;
    void check_result(const KonfigCheck::Outcome& outcome) override;
    void check_late(KonfigCheck::Purpose purpose) override;

    // Runs the checks and builds the block; a failed check is shown.
    bool build_block_or_report(const KonfigPageValues& values, konfig_block_t& block);
    void log_konfig_request();

    KonfigPage& page_;
    KonfigModel& model_;
    Zk3Session& session_;
    PageHost& host_;
    konfig_block_t konfig_block_{};
    std::unique_ptr<StringGrid> grid_;
    std::unique_ptr<TCSVReader> reader_;
    QPointer<KonfigHistoryDialog> history_dialog_;
    // The entries "Verlauf…" lists, each with its block or why it cannot be read.
    struct ShownEntry {
        KonfigHistoryEntry entry;
        std::variant<konfig_block_t, QString> content;
    };
    std::vector<ShownEntry> shown_entries_;
    // The page before the last load, and whether it held typed values.
    std::optional<KonfigModel::Snapshot> undo_;
    bool undo_typed_ = false;
    // Values were typed since the last send, save or load.
    bool typed_ = false;

    void remember_page(const KonfigModel::Snapshot& before);
    void show_history_entry(int row);
    void load_history_entry(int row);
    void set_history_limit(int files);
    std::optional<ReportKonfigFile> last_file_;
};
