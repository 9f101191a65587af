/*
 * Drives the sensor page: sends the version, error memory and status requests, runs the continuous
 * sensor test and saves its chart. Answers come back through the session's listener calls:
 * sensor_reading feeds page, chart and guided check, while sensor_answered decides about the log
 * line and the box. The asker sent along with a status request is what later separates a user's
 * click from a quiet request. Starting or stopping the test also tells the guided check, so that
 * the two exclude each other.
 */
#include "app/sensor_control.h"

#include "app/page_host.h"
#include "app/sensor_check_control.h"
#include "app/window_texts.h"
#include "config/str_to_int.h"
#include "diag/endurance_test.h"
#include "diag/live_figures.h"
#include "diag/request_texts.h"
#include "diag/sensor_status.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "session/zk3_session.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

// The clock parameter has been moved into clock_ by the initialiser, so the check must be given
// clock_. The check's requests go through ask_quietly, which marks them as not asked for by the
// button.
SensorControl::SensorControl(SensorPage& page, Zk3Session& session, PageHost& host, Clock clock)
    : page_(page), session_(session), host_(host), clock_(std::move(clock)) {
    session_.add_listener(this);
    // The check's answers are its own: no box, as for the test's.
    check_ = std::make_unique<SensorCheckControl>(page_, host_, clock_, [this] { ask_quietly(); });
    const LinkSession& link = session_.link();
    on_send_click(host_, link, page_.bt_get_prg_version, [this] { request_version(); });
    on_send_click(host_, link, page_.error_memory_button, [this] { request_error_memory(); });
    on_send_click(host_, link, page_.Bt_get_sensordaten, [this] { request_sensor_status(); });
    // on_click and not on_send_click: a running test can thus be stopped while the line is
    // interrupted.
    on_click(host_, page_.bt_ZK3_DT, [this] { toggle_sensor_test(); });
    QObject::connect(page_.chart, &SensorChart::save_requested, page_.chart,
                     [this] { host_.guarded([this] { save_chart(); }); });
    QObject::connect(page_.figures, &FiguresBox::open_folder_requested, page_.figures,
                     [this](const QUrl& folder) { host_.boxes().open_url(folder); });
}

SensorControl::~SensorControl() {
    session_.remove_listener(this);
}

void SensorControl::request_version() {
    session_.request_version();
    host_.log_asked(LinkFigures::RequestKind::Version);
    // The old version goes once the request is out, so the field stays empty until show_version
    // fills it.
    page_.Edit_prg_version->clear();
}

void SensorControl::request_error_memory() {
    session_.request_error_memory();
    host_.log_asked(LinkFigures::RequestKind::ErrorMemory);
    page_.error_memory_edit->clear();
}

void SensorControl::show_version(const QString& name) {
    page_.Edit_prg_version->setText(name);
}

void SensorControl::show_error_memory(std::uint8_t code) {
    // The code is padded to three places: 7 gives "Code =   7".
    const QString line =
        QStringLiteral("Fehlermeldung-Telegramm empfangen: Code = %1").arg(code, 3);
    host_.log_empfang(line);
    // Codes without a text of their own show the log line again.
    const QString shown = error_code_text(code).value_or(line);
    host_.log_empfang(shown);
    page_.error_memory_edit->setText(shown);
}

void SensorControl::request_sensor_status() {
    session_.request_sensor_status(SensorAsker::Button);
    host_.log_asked(LinkFigures::RequestKind::SensorStatus);
}

// Logs the text alone and leaves out log_asked, so the host does not follow this request as one
// made by the user.
void SensorControl::ask_quietly() {
    session_.request_sensor_status(SensorAsker::Quiet);
    host_.log_senden(request_text(LinkFigures::RequestKind::SensorStatus));
}

// The record goes to the check every time; SensorCheckControl::reading drops it while no check
// runs.
void SensorControl::sensor_reading(const SensorAnswer& reading) {
    page_.show_sensor(reading.view);
    page_.show_stand(clock_().time);
    page_.chart->add(reading.record);
    check_->reading(reading.record);
}

// A row of the sensor test logs its own line; an answer no request of the
// run waits for is no row.
void SensorControl::sensor_answered(const SensorAnswer& reading) {
    if (!reading.test_row) host_.log_empfang(QStringLiteral("tele_send_sensorstatus empfangen "));
    // A late answer to the stopped test's own request was not asked for by
    // the user; and one box says it for every answer that comes meanwhile.
    if (reading.test_running || reading.asker != SensorAsker::Button || loaded_box_) return;
    // Set before the box is asked for: were the callback to run inside message(), setting the flag
    // afterwards would leave it true and hold back every later box.
    loaded_box_ = true;
    host_.boxes().message(kGeladen, [this] { loaded_box_ = false; });
}

// The same flag goes to all three displays, so false takes back what true has marked.
void SensorControl::show_line_interrupted(bool interrupted) {
    page_.show_stand_interrupted(interrupted);
    page_.show_stale(interrupted);
    page_.chart->set_outage(interrupted);
}

void SensorControl::toggle_sensor_test() {
    // The button serves both ways; the session's state decides which. On stopping, the guided
    // check is released after the session has ended the test.
    if (session_.sensor_test().running()) {
        session_.stop_sensor_test();
        page_.show_dauertest(false);
        check_->sensor_test_changed(false);
        show_figures();
        return;
    }
    // The interval is checked first, so the test never runs without one.
    const QString interval = page_.Edit_AInt->text();
    if (const auto refused = SensorTest::check_interval(interval)) {
        host_.boxes().message(*refused);
        return;
    }
    const std::optional<QString> chosen = host_.ask_log_file();
    if (!chosen) return;
    // Converted before the session starts, so that a conversion error cannot leave a test running
    // that the page does not show.
    const int seconds = StrToInt(interval);
    session_.start_sensor_test(*chosen, seconds);
    const Timestamp started = clock_();
    // Kept for save_chart, which puts the start of the run into the picture's title.
    run_started_ = started.date + u' ' + started.time;
    page_.show_dauertest(true);
    check_->sensor_test_changed(true);
    page_.chart->clear();
    // At least one tick: an interval of 0 seconds gives 0 and is raised to 1, and a negative
    // product cannot wrap to a huge unsigned value.
    page_.chart->set_interval(static_cast<std::uint32_t>(std::max(1, seconds * kTicksPerSecond)));
    show_figures();
}

void SensorControl::save_chart() {
    FileDialogOptions png_dialog{QStringLiteral("png"), QString(),
                                 QStringLiteral("PNG - Bilder (*.png)"), 1, true};
    // Beside the test's file, under its name and today's date.
    const QString csv = session_.sensor_test().log_file();
    // The folder is derived from the test's log file, so the dialog is opened through the boxes
    // directly and not through the host's ask_file with its remembered folder.
    if (!csv.isEmpty()) png_dialog.initial_dir = QFileInfo(csv).absolutePath();
    png_dialog.initial_file = chart_file_name(csv, clock_().date);
    const std::optional<QString> chosen =
        host_.boxes().ask_file_name(png_dialog, BoxQueue::FileDialog::Save);
    if (!chosen) return;
    refuse_all_but_a_file(*chosen);
    const SensorChart& chart = *page_.chart;
    // The title follows what the chart shows: an opened run brings its own file and start time, a
    // live one takes the session's log file and run_started_.
    const QString title =
        chart.showing_opened()
            ? chart_title(chart.opened_file(), chart.opened_started(), chart.shown_span())
            : chart_title(session_.sensor_test().log_file(), run_started_, chart.shown_span());
    if (!page_.chart->save_png(*chosen, title))
        host_.boxes().error(QStringLiteral("Das Diagramm konnte nicht gespeichert werden: %1")
                                .arg(QDir::toNativeSeparators(*chosen)));
}

void SensorControl::tick_chart() {
    page_.chart->tick();
}

// Chart and session are told of the same gap, so that neither falls behind the other.
void SensorControl::skip_ticks(std::uint32_t ticks) {
    page_.chart->skip_ticks(ticks);
    session_.skip_ticks(ticks);
}

void SensorControl::tick_check() {
    check_->tick();
}

void SensorControl::show_figures() {
    page_.figures->show_figures(sensor_figures(test()), test().rows().failing());
}

// Ends the session's test only; the page and the guided check are switched back by
// toggle_sensor_test.
void SensorControl::stop() {
    session_.stop_sensor_test();
}

bool SensorControl::running() const {
    return test().running();
}

// Stands for the guided check, whereas running stands for the continuous test; a caller who needs
// to know about both must ask both.
bool SensorControl::busy() const {
    return check_->running();
}

const SensorTest& SensorControl::test() const {
    return session_.sensor_test();
}
