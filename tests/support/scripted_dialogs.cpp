/*
 * Stands in for the user: each box is first recorded in shown, then while_open runs, and then the
 * reply is taken from the front of a queue. Because the queue is read last, while_open can look up
 * the open box and still add its answer.
 */
#include "support/scripted_dialogs.h"

void ScriptedDialogs::message(const QString& text) {
    shown.push_back({Kind::Message, text});
    if (while_open) while_open();
}

void ScriptedDialogs::error(const QString& text) {
    shown.push_back({Kind::Error, text});
    if (while_open) while_open();
}

bool ScriptedDialogs::question(const QString& text) {
    shown.push_back({Kind::Question, text});
    if (while_open) while_open();
    // An empty queue means Yes here, while konfig_differences() below then declines to send.
    if (replies.empty()) return true;
    const bool yes = replies.front();
    replies.pop_front();
    return yes;
}

bool ScriptedDialogs::konfig_differences(KonfigCheck::Purpose purpose,
                                         const std::vector<KonfigDifference>& differences) {
    shown.push_back({Kind::Differences, konfig_differences_text(purpose, differences)});
    difference_lists.push_back(differences);
    if (while_open) while_open();
    if (sends.empty()) return false;
    const bool send = sends.front();
    sends.pop_front();
    return send;
}

// Save, open and network dialogs share the one queue, so answers must be queued in the order the
// dialogs appear. With {"a", nullopt} the first dialog gets "a" and the second is cancelled, as is
// any later one.
std::optional<QString> ScriptedDialogs::answer(Kind kind, const FileDialogOptions& options) {
    shown.push_back({kind, options.filter});
    asked.push_back(options);
    if (while_open) while_open();
    if (answers.empty()) return std::nullopt;
    const std::optional<QString> a = answers.front();
    answers.pop_front();
    if (!a) return std::nullopt;
    return *a;
}

std::optional<QString> ScriptedDialogs::save_file(const FileDialogOptions& options) {
    return answer(Kind::Save, options);
}

std::optional<QString> ScriptedDialogs::open_file(const FileDialogOptions& options) {
    return answer(Kind::Open, options);
}

std::vector<QString> ScriptedDialogs::messages() const {
    std::vector<QString> out;
    for (const auto& s : shown)
        if (s.kind == Kind::Message) out.push_back(s.text);
    return out;
}

std::vector<QString> ScriptedDialogs::errors() const {
    std::vector<QString> out;
    for (const auto& s : shown)
        if (s.kind == Kind::Error) out.push_back(s.text);
    return out;
}
