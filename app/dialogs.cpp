#include "dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

QString dialog_start_folder(const QString& initial_dir) {
    if (!initial_dir.isEmpty() && QDir(initial_dir).exists()) return initial_dir;
    return QDir::homePath();
}

namespace {

std::optional<QString> run_file_dialog(QWidget* parent, const FileDialogOptions& options,
                                       QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QString(), dialog_start_folder(options.initial_dir), options.filter);
    dialog.setAcceptMode(mode);
    dialog.setDefaultSuffix(options.default_ext);
    // The save never replaces a file: an existing name gets a numbered sibling.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace

void QtDialogs::message(const QString& text) {
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok, parent_);
    box.exec();
}

void QtDialogs::error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent_);
    box.exec();
}

std::optional<QString> QtDialogs::saveFile(const FileDialogOptions& options) {
    return run_file_dialog(parent_, options, QFileDialog::AcceptSave);
}

std::optional<QString> QtDialogs::openFile(const FileDialogOptions& options) {
    return run_file_dialog(parent_, options, QFileDialog::AcceptOpen);
}

void ScriptedDialogs::message(const QString& text) {
    shown.push_back({Kind::Message, text});
    if (while_open) while_open();
}

void ScriptedDialogs::error(const QString& text) {
    shown.push_back({Kind::Error, text});
    if (while_open) while_open();
}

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

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogOptions& options) {
    return answer(Kind::Save, options);
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogOptions& options) {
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
