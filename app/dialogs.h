#pragma once
// Message boxes and file dialogs behind one small interface: the Qt boxes
// for the program, a scripted stand-in for tests that records every box and
// answers every dialog from a queue.

#include "config/konfig_check.h"

#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

struct FileDialogOptions {
    QString default_ext;  // "txt", "csv"
    QString initial_dir;  // used when it exists, else the user's home
    QString filter;       // "Text - Dateien (*.txt)"
    int filter_index = 1;
    // A save asks before it replaces a file (the dialog's own question).
    bool confirm_overwrite = false;
    QString initial_file = {};  // the name a save suggests; none unless given
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Confirmation box with a single OK button.
    virtual void message(const QString& text) = 0;
    // Box with the error icon and a single OK button.
    virtual void error(const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool question(const QString& text) = 0;
    // The chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> save_file(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> open_file(const FileDialogOptions& options) = 0;
    // The window "KonfigDiff": the differences, or "Keine Unterschiede.".
    // True when the user chose "Übertragen…" (offered in the comparison).
    virtual bool konfig_differences(KonfigCheck::Purpose purpose,
                                    const std::vector<KonfigDifference>& differences) = 0;
    // Hands a folder or file to the system, e.g. the file manager.
    virtual void open_url(const QUrl& url) = 0;
    // The dialog "Netzwerk": a device server's address, filled in from `last`;
    // nothing when the user cancels.
    virtual std::optional<QString> network_address(const QString& last) = 0;
};

class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    std::optional<QString> save_file(const FileDialogOptions& options) override;
    std::optional<QString> open_file(const FileDialogOptions& options) override;
    bool konfig_differences(KonfigCheck::Purpose purpose,
                            const std::vector<KonfigDifference>& differences) override;
    void open_url(const QUrl& url) override;
    std::optional<QString> network_address(const QString& last) override;

  private:
    QWidget* parent_;
};

// The dialog that QtDialogs opens, for a save when save is true.
std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const FileDialogOptions& options,
                                              bool save);

// The folder a file dialog starts in: the one asked for when it exists,
// otherwise the user's home.
QString dialog_start_folder(const QString& initial_dir);
