/*
 * Collects message, error and comparison boxes in pending_ and opens them through dialogs_.
 * Outside a tick push() opens them itself; inside one they wait until show_pending() is called
 * after it. show_pending() and ask_file_name() share showing_box_, so a box asked for while either
 * has a dialog open is only queued.
 */
#include "app/box_queue.h"

#include "files/arguments.h"
#include "files/file_errors.h"
#include "files/file_io.h"

#include <QDir>

#include <cerrno>

void BoxQueue::message(const QString& text, std::function<void()> after) {
    push({false, text, std::move(after), std::nullopt, {}, {}});
}

void BoxQueue::error(const QString& text, std::function<void()> after) {
    push({true, text.endsWith(u'.') ? text : text + u'.', std::move(after), std::nullopt, {}, {}});
}

void BoxQueue::konfig_differences(KonfigCheck::Purpose purpose,
                                  std::vector<KonfigDifference> differences,
                                  std::function<void()> send) {
    push({false, {}, {}, purpose, std::move(differences), std::move(send)});
}

void BoxQueue::push(PendingBox box) {
    pending_.push_back(std::move(box));
    if (!in_tick_) show_pending();
}

void BoxQueue::show_pending() {
    // One box at a time, in the order asked; ticks go on while one is open.
    if (showing_box_) return;
    showing_box_ = true;
    while (!pending_.empty()) {
        // Taken off the queue before it opens: events handled meanwhile may push more boxes, which
        // this same loop then shows.
        PendingBox box = std::move(pending_.front());
        pending_.pop_front();
        if (box.differences_of) {
            // An accepted comparison makes send its after step, so it runs once the window has
            // closed.
            if (dialogs_.konfig_differences(*box.differences_of, box.differences) && box.send)
                box.after = std::move(box.send);
        } else if (box.is_error)
            dialogs_.error(box.text);
        else
            dialogs_.message(box.text);
        // Runs with showing_box_ still set: boxes it asks for join the queue instead of nesting.
        if (box.after) box.after();
    }
    showing_box_ = false;
}

std::optional<QString> BoxQueue::ask_file_name(const FileDialogOptions& options, FileDialog mode) {
    // The old value is restored, not false: called from an after step, this must not end
    // show_pending()'s hold on the queue.
    const bool was_showing = showing_box_;
    showing_box_ = true;
    std::optional<QString> chosen =
        mode == FileDialog::Save ? dialogs_.save_file(options) : dialogs_.open_file(options);
    showing_box_ = was_showing;
    // A name the system cannot spell back would be written under another one.
    if (!chosen) return chosen;
    if (const auto refused = name_refusal(*chosen)) throw EInOutError(EINVAL, *refused);
    if (mode == FileDialog::Save && !trace_path_.isEmpty() &&
        file_io::same_file(*chosen, trace_path_))
        throw EInOutError(EINVAL, QStringLiteral("%1: Das ist die Trace-Datei dieses Laufs; "
                                                 "sie nimmt nichts anderes auf.")
                                      .arg(QDir::toNativeSeparators(*chosen)));
    return chosen;
}
