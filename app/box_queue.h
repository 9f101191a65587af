#pragma once
// Boxes asked for inside the main tick wait until the tick has returned and
// then open one at a time, in the order asked, each followed by what must
// come after its closing. Boxes asked for between ticks open at once. While
// a file dialog is open, the tick's boxes wait for it too.

#include "app/dialogs.h"
#include "config/konfig_check.h"
#include "files/file_errors.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>

class BoxQueue {
  public:
    explicit BoxQueue(Dialogs& dialogs) : dialogs_(dialogs) {}

    void message(const QString& text, std::function<void()> after = {});
    // The error display ends every text with a full stop.
    void error(const QString& text, std::function<void()> after = {});
    // send runs when the user chose "Übertragen…" in the window.
    void konfig_differences(KonfigCheck::Purpose purpose, std::vector<KonfigDifference> differences,
                            std::function<void()> send = {});

    enum class FileDialog { Save, Open };
    // Raises EInOutError for a name that cannot be used: one that is no text,
    // or, to save, the trace file of this run.
    std::optional<QString> ask_file_name(const FileDialogOptions& options, FileDialog mode);
    // The trace file, which nothing else may write to.
    void keep_apart(const QString& trace_path) { trace_path_ = trace_path; }
    // A question asked between ticks, at once: true for Yes.
    bool ask(const QString& text) { return dialogs_.question(text); }
    // Not a box: the system opens it beside the window.
    void open_url(const QUrl& url) { dialogs_.open_url(url); }
    std::optional<QString> network_address(const QString& last) {
        return dialogs_.network_address(last);
    }

    // Marks the main tick; boxes asked for in it wait for show_pending().
    void enter_tick() { in_tick_ = true; }
    void leave_tick() { in_tick_ = false; }
    void show_pending();
    bool has_pending() const { return !pending_.empty(); }

  private:
    QString trace_path_;
    struct PendingBox {
        bool is_error;
        QString text;
        std::function<void()> after;                         // what must follow the box's closing
        std::optional<KonfigCheck::Purpose> differences_of;  // the window "KonfigDiff"
        std::vector<KonfigDifference> differences;
        std::function<void()> send;  // after "Übertragen…"
    };
    void push(PendingBox box);

    Dialogs& dialogs_;
    bool in_tick_ = false;
    bool showing_box_ = false;
    std::deque<PendingBox> pending_;
};
