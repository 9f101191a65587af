#pragma once
// The logic of the page "ZK3 Konfiguration": checking and sending, reading
// back, comparing and checking after sending, and the configuration files.

#include "config/konfig_block.h"
#include "config/konfig_check.h"
#include "config/konfig_history_dialog.h"
#include "config/konfig_page.h"
#include "files/konfig_history.h"
#include "link/telegramme.h"
#include "report/service_report.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EmpfangControl;
class LinkSession;
class PageHost;
class StringGrid;
class TCSVReader;

class KonfigControl {
  public:
    // A configuration read back also names the reception test's rows.
    KonfigControl(KonfigPage& page, LinkSession& link, PageHost& host, EmpfangControl& reception);
    ~KonfigControl();

    // Start-up, once: the block empty, the file reader ready.
    void start();

    // The page's buttons.
    void request_konfig();
    void send_konfig();
    void compare_konfig();  // "Vergleichen"
    void save_konfig_to_file();
    void load_konfig_from_file();

    void hook_send_konfig(T_tele_get_konfig_ZK3& record);
    // Once per main tick: a check that waited too long ends.
    void tick();
    // A comparison or check waits for its answer.
    bool busy() const { return check_.busy(); }
    // A new connection: no answer to an earlier check is awaited.
    void forget_requests() { check_.forget_requests(); }
    void frame_dropped(FrameEvent event, std::span<const std::uint8_t> frame) {
        check_.frame_dropped(event, frame);
    }

    konfig_block_t& block() { return konfig_block_; }
    // The configuration file last loaded or saved, for the service report.
    const std::optional<ReportKonfigFile>& last_file() const { return last_file_; }

    // Every block sent or received goes into the history; off without a folder.
    void use_history(KonfigHistory history) { history_ = std::move(history); }
    KonfigHistory& history() { return history_; }
    // The version the controller answered, for the history's file names.
    void set_controller_version(const QString& version) { version_ = version; }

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
    // Runs the checks and builds the block; a failed check is shown.
    bool build_block_or_report(const KonfigPageValues& values, konfig_block_t& block);
    // Asks for the controller's configuration on behalf of a check.
    void request_konfig_for(KonfigCheck::Purpose purpose, const konfig_block_t& expected,
                            std::optional<KonfigPageValues> page = std::nullopt);
    void show_check_outcome(const KonfigCheck::Outcome& outcome);

    KonfigPage& page_;
    KonfigModel& model_;
    LinkSession& link_;
    PageHost& host_;
    EmpfangControl& reception_;
    konfig_block_t konfig_block_{};
    KonfigCheck check_;
    std::unique_ptr<StringGrid> grid_;
    std::unique_ptr<TCSVReader> reader_;
    KonfigHistory history_;
    QString version_;
    QPointer<KonfigHistoryDialog> history_dialog_;
    std::vector<KonfigHistoryEntry> shown_entries_;
    // The page before the last load, and whether it held typed values.
    std::optional<KonfigModel::Snapshot> undo_;
    bool undo_typed_ = false;
    // Values were typed since the last send, save or load.
    bool typed_ = false;

    void remember_page(const KonfigModel::Snapshot& before);
    void show_history_entry(int row);
    void set_history_limit(int files);

    // Into the history; a failure is said once, and nothing else waits for it.
    void keep(const konfig_block_t& block, bool sent);
    std::optional<ReportKonfigFile> last_file_;
};
