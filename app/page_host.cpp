/*
 * Asks for the CSV file and connects buttons to handlers that run through the host's guarded().
 */
#include "app/page_host.h"

#include "link/link_session.h"

#include <QPushButton>

std::optional<QString> PageHost::ask_log_file() {
    static const FileDialogOptions csv_dialog{QStringLiteral("csv"), QStringLiteral("C:"),
                                              QStringLiteral("CSV - Dateien (*.csv)"), 1};
    std::optional<QString> chosen =
        ask_file(DialogFolder::Csv, csv_dialog, BoxQueue::FileDialog::Save);
    if (!chosen)
        boxes().message(QStringLiteral("Der Speicherort wurde nicht vollständig eingestellt!!"));
    return chosen;
}

// The connection keeps a reference to the host, which must outlive the button.
void on_click(PageHost& host, QPushButton* button, std::function<void()> handler) {
    QObject::connect(button, &QPushButton::clicked, button,
                     [&host, handler = std::move(handler)] { host.guarded(handler); });
}

void on_send_click(PageHost& host, const LinkSession& link, QPushButton* button,
                   std::function<void()> handler) {
    on_click(host, button, [&host, &link, handler = std::move(handler)] {
        // Tested at each click, not when connecting, so the button works again once the line is
        // back. The link is held by reference too.
        if (link.line_guard().interrupted())
            host.boxes().error(kNichtsGesendet);
        else
            handler();
    });
}
