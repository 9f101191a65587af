#pragma once
// What a page's logic needs from the window around it: the log panes, the
// boxes, the error display and the file dialogs that remember their folder.

#include "app/box_queue.h"
#include "app/settings.h"
#include "link/link_figures.h"

#include <QString>

#include <functional>
#include <optional>

class LinkSession;
class QPushButton;

class PageHost {
  public:
    virtual void log_senden(const QString& text) = 0;
    virtual void log_empfang(const QString& text) = 0;
    // A request the user asked for by a button: logged in the sent pane by its
    // text and followed until it is answered; a missed answer is said.
    virtual void log_asked(LinkFigures::RequestKind kind) = 0;
    virtual BoxQueue& boxes() = 0;
    // A notice in the status bar for a while, without a box; its time of day.
    virtual void notice(const QString& text) = 0;
    virtual QString time_of_day() = 0;
    // Runs a handler; a conversion or file error ends it and is shown.
    virtual void guarded(const std::function<void()>& handler) = 0;
    // A file dialog that starts in the folder last chosen from it.
    virtual std::optional<QString> ask_file(DialogFolder folder, FileDialogOptions options,
                                            BoxQueue::FileDialog mode) = 0;

    // The CSV file of an endurance test; a cancelled dialog is reported.
    std::optional<QString> ask_log_file();

  protected:
    ~PageHost() = default;
};

// A click on the button runs the handler through the host's error display.
void on_click(PageHost& host, QPushButton* button, std::function<void()> handler);

// Shown instead of sending while the line is interrupted.
inline const QString kNichtsGesendet =
    QStringLiteral("Die Verbindung zum ZK3 ist unterbrochen, es wurde nichts gesendet.");

// As on_click, for a button that sends: while the line is interrupted nothing
// goes to a port that is not there, the handler does not run and the user is
// told that nothing was sent.
void on_send_click(PageHost& host, const LinkSession& link, QPushButton* button,
                   std::function<void()> handler);
