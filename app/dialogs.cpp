/*
 * Builds the Qt dialogs, runs them modally and reduces their outcome to a bool or an optional
 * text. The make_ functions only configure a dialog and never open it; run_file_dialog() and the
 * QtDialogs methods do that. parent_ is read each time a dialog is built, so setParent() takes
 * effect from the next one.
 */
#include "app/dialogs.h"

#include "app/message_box.h"
#include "app/mnemonics.h"
#include "app/network_dialog.h"
#include "config/ui/konfig_diff_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

QString dialog_start_folder(const QString& initial_dir) {
    // The test for empty is needed because QDir takes an empty path as the current directory,
    // which would pass exists().
    if (!initial_dir.isEmpty() && QDir(initial_dir).exists()) return initial_dir;
    return QDir::homePath();
}

std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const FileDialogOptions& options,
                                              bool save) {
    // The caller owns the dialog although it has a parent, so it must be destroyed before that
    // parent, which deletes its remaining children.
    auto dialog = std::make_unique<QFileDialog>(
        parent, QString(), dialog_start_folder(options.initial_dir), options.filter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Added only to a name without a suffix: with "csv", a typed "werte" comes back as
    // "werte.csv".
    dialog->setDefaultSuffix(options.default_ext);
    // Most saves never replace a file (an existing name gets a numbered
    // sibling, a CSV log is appended to), so only those that do ask.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.confirm_overwrite);
    // AnyFile lets a save name a file that does not exist yet; opening accepts existing files
    // only.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!options.initial_file.isEmpty()) dialog->selectFile(options.initial_file);
    return dialog;
}

namespace {

std::optional<QString> run_file_dialog(QWidget* parent, const FileDialogOptions& options,
                                       bool save) {
    const auto dialog = make_file_dialog(parent, options, save);
    // Cancelling and an empty selection both give nullopt, so callers have one case to handle.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
}

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons) {
    auto box =
        std::make_unique<QMessageBox>(icon, QStringLiteral("ZK3 Konfig"), text, buttons, parent);
    // Enter pressed without looking then answers No; a box without that button keeps Qt's own
    // default.
    if (buttons.testFlag(QMessageBox::No)) box->setDefaultButton(QMessageBox::No);
    return box;
}

void QtDialogs::message(const QString& text) {
    // The temporary unique_ptr lives until the end of the full expression, so the box exists
    // throughout exec() and is deleted right after.
    make_message_box(parent_, QMessageBox::Question, text, QMessageBox::Ok)->exec();
}

void QtDialogs::error(const QString& text) {
    make_message_box(parent_, QMessageBox::Critical, text, QMessageBox::Ok)->exec();
}

bool QtDialogs::question(const QString& text) {
    return make_message_box(parent_, QMessageBox::Question, text,
                            QMessageBox::Yes | QMessageBox::No)
               ->exec() == QMessageBox::Yes;
}

bool QtDialogs::konfig_differences(KonfigCheck::Purpose purpose,
                                   const std::vector<KonfigDifference>& differences) {
    KonfigDiffDialog dialog(purpose, differences, parent_);
    give_mnemonics(&dialog, comparison_mnemonics());
    dialog.exec();
    // The choice comes from the dialog's own state, not from the result of exec(); it must be read
    // before the dialog goes out of scope.
    return dialog.send_chosen();
}

std::optional<QString> QtDialogs::save_file(const FileDialogOptions& options) {
    return run_file_dialog(parent_, options, true);
}

std::optional<QString> QtDialogs::open_file(const FileDialogOptions& options) {
    return run_file_dialog(parent_, options, false);
}

void QtDialogs::open_url(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

std::optional<QString> QtDialogs::network_address(const QString& last) {
    NetworkDialog dialog(last, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.address();
}
