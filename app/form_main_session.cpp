// TFormMain as the face of the session: the link's news in the connection
// column, the status bar and the received pane; the controller's answers
// that no page control hears itself.

#include "app/form_main.h"
#include "app/konfig_control.h"
#include "app/lamp.h"
#include "app/log_view.h"
#include "app/reception_control.h"
#include "app/sensor_check_control.h"
#include "app/sensor_control.h"
#include "app/service_report_control.h"
#include "app/status_texts.h"
#include "app/window_texts.h"
#include "diag/ui/page_style.h"
#include "session/link_texts.h"

#include <QStatusBar>

// --- The link ---

void TFormMain::byte_received() {
    // Bytes are only passed on here; text reaches the received pane through the other handlers.
    rs232_.byte_received();
}

void TFormMain::port_opening(bool) {
    rs232_.port_opening();
}

// The minimum width is read from the size hint after the new text is set. It therefore follows
// each text, growing and shrinking with it; read earlier, it would reserve room for the previous
// figures.
void TFormMain::figures_changed(const LinkCounts& counts) {
    const QString text = link_status_text(counts);
    link_status->setText(text);
    link_status->setAccessibleName(text);
    // The figures stay whole; the labels beside them give way.
    link_status->setMinimumWidth(link_status->sizeHint().width());
}

void TFormMain::line_lost() {
    // The outage is recorded before show_outage() runs, because that method builds its text from
    // quality_ while the link is silent. The flag false marks a lost line and true a silence; here
    // the start is the clock's present time, while silence_began() is given its start.
    quality_.outage_began(false, clock_().time);
    show_outage();
    paint_connection_label(QStringLiteral("Verbindung unterbrochen"),
                           palette().color(QPalette::Window), Qt::red);
    log_empfang(line_lost_text(link_, clock_()));
    // An empty text means there is no reason to add, and the log then holds just the loss itself.
    const QString why = line_fault_text(link_, link_.port_nr(), link_.line_fault());
    if (!why.isEmpty()) log_empfang(why);
    sensor_->check().line_lost();
}

void TFormMain::line_back() {
    // Closing the outage does not by itself turn the lamp back. show_outage() asks link_ again, so
    // the lamp stays red if the line returns while the link still counts as silent.
    quality_.outage_ended();
    show_outage();
    set_connection_label(QStringLiteral("  Connected"), true);
    log_empfang(line_back_text(link_, clock_()));
}

// The documented connection texts stay; the lamp, the line's state, the
// status bar and the readings tell the silence.
void TFormMain::silence_began(const QString& since) {
    quality_.outage_began(true, since);
    show_outage();
}

void TFormMain::silence_ended() {
    quality_.outage_ended();
    show_outage();
}

// The display is derived afresh from link_ and not from the event that led here, so overlapping
// outages cannot leave it half reset. With interrupted true and silent false, the lamp is red and
// the readings are marked, but link_silence is emptied and hidden; with silent true it also shows
// the quality text.
void TFormMain::show_outage() {
    const bool interrupted = link_.line_guard().interrupted();
    const bool silent = link_.silent();
    connection_lamp->set_fill(interrupted || silent ? QColor(Qt::red) : diag_style::kLime);
    sensor_->show_line_interrupted(interrupted || silent);
    const QString said = silent ? link_quality_text(quality_) : QString();
    link_silence->setText(said);
    link_silence->setAccessibleName(said);
    link_silence->setVisible(silent);
    show_link_quality();
}

// --- Connection sequence ---

void TFormMain::connection_step(const ConnectionStep& step) {
    // Each step first puts the column into its connecting state: label, empty port, yellow lamp.
    // Connected overwrites this at once, while Probing and Waiting keep it.
    set_connection_label(QStringLiteral("Connecting..."), false);
    show_port(QString());
    connection_lamp->set_fill(Qt::yellow);
    // This is handled ahead of the switch, so a port that failed is logged whatever kind of step
    // carries it.
    if (step.failed_port) {
        log_empfang(connection_failed_text(link_, *step.failed_port));
        const QString why = line_fault_text(link_, *step.failed_port, step.fault);
        if (!why.isEmpty()) log_empfang(why);
    }
    if (!step.ports_in_use.empty()) {
        QStringList in_use;
        for (const std::int32_t port : step.ports_in_use) in_use << port_in_use_text(link_, port);
        show_ports_in_use(in_use.join(u' '));
    }
    switch (step.kind) {
        case ConnectionStep::Kind::Connected:
            set_connection_label(QStringLiteral("  Connected"), true);
            show_port(::port_label(link_, step.port));
            connection_lamp->set_fill(diag_style::kLime);
            // The pane is cleared before the connected text is logged, so that text comes after
            // the clearing and survives it.
            MemoEmpfang->clear();
            log_empfang(connected_text(link_, step.port));
            break;
        // The notice for ports in use was set further up in the same step, so isHidden() already
        // reflects it. The hint is also left out when the connection is limited to one port.
        case ConnectionStep::Kind::NoPort:
            // A port in use explains the failure better: its notice stays.
            if (!link_.connection().only_port() && port_in_use->isHidden())
                show_note(kSlowControllerHint);
            // Red lamp and "Fail!" are set in the box's callback; until it runs, the column keeps
            // showing the connecting state.
            boxes_.message(no_controller_text(), [this] {
                connection_lamp->set_fill(Qt::red);
                set_connection_label(QString(), true);
                show_port(QStringLiteral("Fail!"));
            });
            break;
        case ConnectionStep::Kind::OpenFailed:
            boxes_.message(port_not_opened_text(), [this] { end_now(); });
            break;
        case ConnectionStep::Kind::Probing:
        case ConnectionStep::Kind::Waiting:
            break;
    }
}

// --- What the controller answered ---

void TFormMain::version(const QString& name) {
    log_empfang(QStringLiteral("Programmversion-Telegramm empfangen: ") + name);
    sensor_->show_version(name);
    report_->version(name);
}

void TFormMain::error_memory(std::uint8_t code) {
    report_->error_memory(code);
    sensor_->show_error_memory(code);
}

void TFormMain::sensor_status(const T_tele_get_sensorstatus& record) {
    report_->sensor_status(record);
}

// The service report's own read leaves the page as it is.
bool TFormMain::konfig_claimed(const konfig_block_t& block) {
    return report_->konfig(block);
}

void TFormMain::history_failed(const QString& text) {
    notice(text);
}

// The kind of test plays no part; the side alone picks the log, and anything other than Sent goes
// to the receive log.
void TFormMain::test_line(SessionTest, LogSide side, const QString& text) {
    if (side == LogSide::Sent)
        log_senden(text);
    else
        log_empfang(text);
}
