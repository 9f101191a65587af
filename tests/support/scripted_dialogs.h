#pragma once
// Dialogs for tests: records every box and answers every file dialog from a
// queue, so no test ever blocks on a real dialog.

#include "app/dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class ScriptedDialogs : public Dialogs {
  public:
    enum class Kind { Message, Error, Question, Save, Open, Differences, Network };
    struct Shown {
        Kind kind;
        QString text;  // the box's text, the dialog's filter, or the differences as text
        bool operator==(const Shown&) const = default;
    };

    std::vector<Shown> shown;
    std::vector<FileDialogOptions> asked;
    // Answers for the file dialogs, in order; nullopt cancels.
    std::deque<std::optional<QString>> answers;
    // Answers for the questions, in order; Yes when none is left.
    std::deque<bool> replies;
    // Runs while a box is open, as if the user took time to close it.
    std::function<void()> while_open;
    // Whether "Übertragen…" is chosen in the window "KonfigDiff", in order; OK when none is left.
    std::deque<bool> sends;
    // Every list the window "KonfigDiff" showed.
    std::vector<std::vector<KonfigDifference>> difference_lists;
    // What was handed to the system to open, in order.
    std::vector<QUrl> opened;

    void message(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    std::optional<QString> save_file(const FileDialogOptions& options) override;
    std::optional<QString> open_file(const FileDialogOptions& options) override;
    bool konfig_differences(KonfigCheck::Purpose purpose,
                            const std::vector<KonfigDifference>& differences) override;
    void open_url(const QUrl& url) override { opened.push_back(url); }
    // Answered from `answers` too; the text shown is the address filled in.
    std::optional<QString> network_address(const QString& last) override {
        FileDialogOptions shown_as;
        shown_as.filter = last;
        return answer(Kind::Network, shown_as);
    }

    std::vector<QString> messages() const;
    std::vector<QString> errors() const;

  private:
    std::optional<QString> answer(Kind kind, const FileDialogOptions& options);
};
