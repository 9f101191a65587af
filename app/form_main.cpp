#include "app/form_main.h"

#include "link/network_address.h"

#include "app/konfig_control.h"
#include "app/lamp.h"
#include "app/log_view.h"
#include "app/mnemonics.h"
#include "app/port_choice.h"
#include "app/reception_control.h"
#include "app/run_control.h"
#include "app/sensor_check_control.h"
#include "app/sensor_control.h"
#include "app/service_report_control.h"
#include "app/status_texts.h"
#include "app/window_texts.h"
#include "config/str_to_int.h"
#include "config/ui/konfig_page.h"
#include "diag/endurance_test.h"
#include "diag/live_figures.h"
#include "diag/request_texts.h"
#include "diag/ui/page_style.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "files/file_errors.h"
#include "files/frame_trace.h"
#include "session/link_texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// Below this it cannot be used at all.
constexpr QSize kSmallestWindow{480, 320};

}  // namespace

TFormMain::TFormMain(Wsc32& sio, Dialogs& dialogs, Clock clock, QWidget* parent)
    : QMainWindow(parent),
      clock_(std::move(clock)),
      boxes_(dialogs),
      session_(sio, clock_, [this] { return monotonic_(); }) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("ZK3 Konfig 1V0"));
    resize(kBuiltSize);
    setMinimumSize(kSmallestWindow);
    build_window();
    connect_controls();
    explain_controls();
    add_shortcuts();
    set_tab_order();
    give_mnemonics(this, window_mnemonics());
    if (const QScreen* at = screen()) fit_to(at->availableGeometry());
    main_timer = new QTimer(this);
    main_timer->setObjectName(QStringLiteral("TimerMain"));
    main_timer->setInterval(kTickMs);
    main_timer->setTimerType(Qt::PreciseTimer);
    connect(main_timer, &QTimer::timeout, this, &TFormMain::timer_fired);
    quality_fade_ = new QTimer(this);
    quality_fade_->setObjectName(QStringLiteral("LinkQualityFade"));
    quality_fade_->setSingleShot(true);
    quality_fade_->setInterval((LinkQuality::kWindowSeconds + 1) * 1000);
    connect(quality_fade_, &QTimer::timeout, this, [this] {
        // Nothing happened while resting: the minute is empty now.
        quality_.skip((LinkQuality::kWindowSeconds + 1) * kTicksPerSecond);
        show_link_quality();
    });
    link_.on_line_event([this] { wake(); });
    session_.set_listener(this);
    session_.spread_received_konfig(true);
    // The service report's own read is part of the visit's history too.
    session_.keep_claimed_konfig(true);
}

TFormMain::~TFormMain() {
    save_settings();
    session_.set_listener(nullptr);
}

void TFormMain::connect_controls() {
    auto on = [this](QPushButton* b, void (TFormMain::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(connect_button, &TFormMain::restart_connection);
    connect(port_choice, &QComboBox::activated, this, [this] {
        if (port_choice->took_choice()) guarded([this] { restart_connection(); });
    });
    on(quit_button, &TFormMain::quit);
    on(clear_sent_button, &TFormMain::clear_sent_log);
    on(clear_received_button, &TFormMain::clear_received_log);
    on(save_sent_button, &TFormMain::save_sent_log);
    on(save_received_button, &TFormMain::save_received_log);
    connect(log_times_box, &QCheckBox::toggled, this, [this](bool checked) {
        for (LogView* pane : {MemoSenden, MemoEmpfang}) pane->model().set_show_times(checked);
    });
    connect(log_hex_box, &QCheckBox::toggled, this, [this](bool checked) {
        for (LogView* pane : {MemoSenden, MemoEmpfang}) pane->model().set_show_hex(checked);
    });
    connect(sent_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { MemoSenden->model().set_filter(text); });
    connect(received_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { MemoEmpfang->model().set_filter(text); });
    PageHost& host = *this;
    sensor_ = std::make_unique<SensorControl>(*sensor_page, session_, host, clock_);
    reception_ = std::make_unique<ReceptionControl>(*reception_page, session_, host);
    konfig_ = std::make_unique<KonfigControl>(*konfig_page, session_, host);
    runs_ = std::make_unique<RunControl>(
        *sensor_page, *reception_page, host, reception_->test().counts(), [this](QWidget* page) {
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i) == page || pages->widget(i)->isAncestorOf(page))
                    pages->setCurrentIndex(i);
        });
    ServiceReportControl::Sources sources{
        .check = [this] { return &sensor_->check().check(); },
        .runs =
            [this] {
                std::vector<RunSummary> runs = sensor_->test().runs();
                for (RunSummary& r : reception_->test().runs()) runs.push_back(std::move(r));
                return runs;
            },
        .file = [this] { return konfig_->last_file(); },
        .port =
            [this] {
                return link_.connected() ? port_short_name(link_, link_.port_nr())
                                         : QStringLiteral("nicht verbunden");
            },
    };
    report_ = std::make_unique<ServiceReportControl>(report_button, session_, host, clock_,
                                                     std::move(sources));
}

// --- Start-up, tick, closing ---

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only now is the frame known: a window that was fitted to a guess of it
    // is fitted again.
    if (const QScreen* at = screen(); !shown_ && at && windowState() == Qt::WindowNoState &&
                                      !at->availableGeometry().contains(frameGeometry()))
        fit_to(at->availableGeometry(), size());
    if (!shown_) size_log_strip();
    shown_ = true;
    if (!activated_) FormActivate();
}

void TFormMain::FormActivate() {
    if (activated_) return;
    activated_ = true;
    MemoEmpfang->clear();
    MemoSenden->clear();
    main_timer->start();
    show_rs232();
    sensor_->stop();
    reception_->stop();
    konfig_->start();
    session_.start(port_choice->chosen_path());
}

// Does a whole round in one call and returns only when the waiting boxes have been closed. The
// timer takes timer_fired() instead, which does not wait for them.
void TFormMain::tick() {
    main_tick();
    boxes_.show_pending();
    rest_or_wake();
}

// Qt does not fire a timer again while its slot runs: a box opened in here
// would stop the tick until it is closed. The boxes open from the event loop
// once the slot has returned, and the timer goes on meanwhile.
void TFormMain::timer_fired() {
    main_tick();
    rest_or_wake();
    // Several of these calls may be queued while a box is open. That is harmless: show_pending()
    // returns at once when a box is showing or the queue is empty.
    if (boxes_.has_pending())
        QMetaObject::invokeMethod(
            this, [this] { boxes_.show_pending(); }, Qt::QueuedConnection);
}

bool TFormMain::tick_needed() const {
    return session_.busy() || rs232_.lit() || sensor_->busy() || report_->running();
}

// An idle window does not wake 20 times a second for nothing: with no timer
// running, no search, test or check under way, the timer rests until a
// handler runs, a frame goes out or the line has news.
void TFormMain::rest_or_wake() {
    if (tick_needed()) {
        wake();
    } else if (rest_when_idle_ && main_timer->isActive()) {
        main_timer->stop();
        resting_ = true;
        rest_clock_.start();
        // A fault shown stays only for its minute, resting or not.
        if (quality_shown_ && quality_.state() != LinkQuality::State::Good) quality_fade_->start();
    }
}

// Cheap to call from anywhere, as it does nothing unless the timer rests. The rest is converted
// into whole ticks: with an interval of 50 ms, 10 s of rest give 200.
void TFormMain::wake() {
    if (!resting_) return;
    resting_ = false;
    quality_fade_->stop();
    // The chart's time axis and the line's minute count ticks; they get
    // those the rest left out.
    const auto rested = static_cast<std::uint32_t>(rest_clock_.elapsed() / main_timer->interval());
    sensor_->skip_ticks(rested);
    quality_.skip(rested);
    // Started after the missed ticks are added, so the next tick continues from an up-to-date time
    // axis.
    main_timer->start();
}

void TFormMain::main_tick() {
    boxes_.enter_tick();
    session_.tick();
    boxes_.leave_tick();
}

void TFormMain::tick_begins() {
    sensor_->tick_chart();
    rs232_.tick();
}

void TFormMain::received() {
    frame_to_receive_log_.clear();
}

bool TFormMain::checked() {
    show_rs232();
    return true;
}

bool TFormMain::tests_stepped() {
    guarded([this] { sensor_->tick_check(); });
    guarded([this] { report_->tick(); });
    say_missed_answers();
    return true;
}

void TFormMain::tick_ends() {
    quality_.tick(link_.figures().counts());
    show_link_quality();
    if (++ticks_ % kTicksPerSecond == 0) show_run_figures();
    show_running_tests();
    frame_to_send_log_.clear();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // Hours of testing are not ended by a click that meant something else.
    if (!ending_now_ && (sensor_->running() || reception_->running()) &&
        !boxes_.ask(QStringLiteral("Es laufen noch Tests. Trotzdem beenden?"))) {
        event->ignore();
        return;
    }
    // FormCloseQuery: release the port and let the window close.
    save_settings();
    link_.close_port();
    main_timer->stop();
    resting_ = false;
    event->accept();
}

void TFormMain::quit() {
    close();
}

void TFormMain::end_now() {
    ending_now_ = true;
    close();
}

// --- Errors ---

void TFormMain::guarded(const std::function<void()>& handler) {
    // Only these two kinds of error become boxes. Any other exception passes through to the caller
    // and skips the clearing and wake() below.
    try {
        handler();
    } catch (const EConvertError& e) {
        boxes_.error(e.message());
    } catch (const EInOutError& e) {
        boxes_.error(e.message());
    }
    // A frame belongs only to a line its own handler or hook logs.
    frame_to_send_log_.clear();
    frame_to_receive_log_.clear();
    // A handler may have begun a search, a test or a request, which needs the tick; if not, the
    // next tick lets the timer rest again.
    wake();
}

// The folder remembered for this purpose replaces the one in options, provided it still exists. It
// is updated only after a file was chosen, so cancelling keeps the old one. Without settings the
// options are used as they are.
std::optional<QString> TFormMain::ask_file(DialogFolder folder, FileDialogOptions options,
                                           BoxQueue::FileDialog mode) {
    if (settings_) {
        const QString remembered = settings_->folder(folder);
        if (!remembered.isEmpty() && QDir(remembered).exists()) options.initial_dir = remembered;
    }
    std::optional<QString> chosen = boxes_.ask_file_name(options, mode);
    if (chosen && settings_) settings_->set_folder(folder, QFileInfo(*chosen).absolutePath());
    return chosen;
}

// --- Settings ---

int TFormMain::pages_height_needed() const {
    // A page that scrolls needs its least height, the configuration page its rows.
    int needed = 0;
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll && scroll->widget())
            needed = std::max(needed, scroll->widget()->minimumSizeHint().height());
        else
            needed = std::max(needed, page->sizeHint().height());
    }
    const int frame = 2 * pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pages);
    return needed + pages->tabBar()->sizeHint().height() + frame;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // The splitter's height, or what a page needs, changed (a page that lays
    // its parts out anew for its width needs another height).
    if (shown_ && !strip_from_user_ &&
        ((watched == log_splitter && event->type() == QEvent::Resize) ||
         (watched != log_splitter && event->type() == QEvent::LayoutRequest &&
          pages_height_needed() != strip_fitted_for_)))
        size_log_strip();
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::size_log_strip() {
    if (strip_from_user_ || sizing_strip_) return;
    const QScopedValueRollback sizing(sizing_strip_, true);
    layout()->activate();
    if (auto* scroll = qobject_cast<QScrollArea*>(centralWidget()); scroll && scroll->widget())
        scroll->widget()->layout()->activate();
    QWidget* strip = log_splitter->widget(0);
    const int room = log_splitter->height() - log_splitter->handleWidth();
    const int wanted = strip->sizeHint().height();
    strip_fitted_for_ = pages_height_needed();
    const int left = room - strip_fitted_for_;
    const int height = left >= wanted ? wanted : std::max(strip->minimumSizeHint().height(), left);
    log_splitter->setSizes({height, std::max(0, room - height)});
}

void TFormMain::fit_to(const QRect& available, QSize wanted) {
    // Before the window is shown its frame is not known: room for a title bar.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty()) frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize room = (available.size() - frame).expandedTo(QSize(0, 0));
    // Where the wanted size does not fit, the whole area: no width left empty.
    resize(room.width() >= wanted.width() && room.height() >= wanted.height() ? wanted : room);
    QRect placed(geometry().topLeft(), size() + frame);
    if (!available.contains(placed)) {
        placed.moveCenter(available.center());
        move(std::max(placed.left(), available.left()), std::max(placed.top(), available.top()));
    }
}

namespace {

// The frame as saved by QWidget::saveGeometry, before restoreGeometry pulls
// it onto a screen: the block begins with its magic number, version and the
// frame geometry.
std::optional<QRect> saved_frame(const QByteArray& geometry) {
    QDataStream in(geometry);
    // The stream version fixes how the rectangle is encoded, so it must be set before reading and
    // match the format in which the block was written.
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    in >> magic >> major >> minor >> frame;
    // A block that is empty or cut short leaves the stream in an error state, and one of another
    // kind fails on the magic number. Both give nullopt.
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB) return std::nullopt;
    return frame;
}

}  // namespace

// Needs the size as restoreGeometry() produced it and the frame as it was saved, because Qt may
// already have moved the window itself.
bool TFormMain::geometry_usable(const QSize& restored, const QRect& frame) const {
    const QSize smallest = minimumSize();
    if (restored.width() < smallest.width() || restored.height() < smallest.height()) return false;
    // Reachable: a good part of its title bar lies on some screen.
    const QRect title(frame.topLeft(), QSize(frame.width(), 30));
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect on = s->availableGeometry().intersected(title);
        // At least 100 pixels of the title strip must be visible, or all of it if the frame is
        // narrower. A frame 200 wide at x = -150 shows just 50 on a screen that begins at 0 and is
        // refused.
        if (on.width() >= std::min(100, frame.width()) && on.height() > 0) return true;
    }
    return false;
}

void TFormMain::use_settings(Settings& settings) {
    settings_ = &settings;
    konfig_->use_history(KonfigHistory(settings.history_folder(), settings.history_limit()));
    konfig_->on_history_limit = [this](int files) { settings_->set_history_limit(files); };
    // A geometry cut short or off every screen counts as none: as built.
    const QSize smallest = minimumSize();
    setMinimumSize(0, 0);
    const QByteArray geometry = settings.window_geometry();
    const bool restored = restoreGeometry(geometry);
    const QSize restored_size = size();
    setMinimumSize(smallest);
    if (restored && !geometry_usable(restored_size, saved_frame(geometry).value_or(QRect()))) {
        setWindowState(Qt::WindowNoState);
        if (const QScreen* at = screen()) fit_to(at->availableGeometry());
    } else if (restored && !isMaximized()) {
        // Kept from a larger screen: never larger than this one.
        if (const QScreen* at = screen()) fit_to(at->availableGeometry(), size());
    }
    strip_from_user_ = log_splitter->restoreState(settings.splitter_state());
    connect(log_splitter, &QSplitter::splitterMoved, this, [this] {
        strip_from_user_ = true;
        settings_->set_splitter_state(log_splitter->saveState());
    });
    report_->use_settings(settings);
    sensor_page->Edit_AInt->setText(QString::number(settings.sensor_interval()));
    connect(sensor_page->Edit_AInt, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!SensorTest::check_interval(text)) settings_->set_sensor_interval(StrToInt(text));
    });
    for (auto [box, option] : remembered_options()) {
        box->setChecked(settings.option(option));
        connect(box, &QCheckBox::toggled, this,
                [this, key = option](bool on) { settings_->set_option(key, on); });
    }
    // A remembered port that is not there now leaves the choice at "Automatisch";
    // so does an address, which is listed but reached only when chosen again.
    port_choice->refresh();
    if (!is_network_name(settings.port()))
        port_choice->setCurrentIndex(std::max(0, port_choice->findData(settings.port())));
    connect(port_choice, &QComboBox::activated, this, [this] {
        if (port_choice->took_choice()) settings_->set_port(port_choice->chosen_path());
    });
}

// The one list for both loading and saving. An option added here is restored, stored on each
// change and saved at the end; the array size must grow with it.
std::array<std::pair<QCheckBox*, Option>, 3> TFormMain::remembered_options() const {
    return {{{konfig_page->CB_Pruefen, Option::CheckAfterSend},
             {log_times_box, Option::LogTimes},
             {log_hex_box, Option::LogHex}}};
}

void TFormMain::save_settings() {
    if (!settings_) return;
    settings_->set_window_geometry(saveGeometry());
    // Only a height the user set is kept: the next start fits its own screen.
    if (strip_from_user_) settings_->set_splitter_state(log_splitter->saveState());
    for (auto [box, option] : remembered_options()) settings_->set_option(option, box->isChecked());
}

// --- Log panes and lamps ---

// A logged telegram keeps its frame, shown in hex under it when asked for.
void TFormMain::log_senden(const QString& text) {
    MemoSenden->append(text, frame_to_send_log_);
    // Emptied once used, so a second line from the same handler does not show the frame again.
    frame_to_send_log_.clear();
}

void TFormMain::log_asked(LinkFigures::RequestKind kind) {
    const QString text = request_text(kind);
    log_senden(text);
    asked_.asked(link_.figures(), kind, text, clock_().time);
}

void TFormMain::log_empfang(const QString& text) {
    MemoEmpfang->append(text, frame_to_receive_log_);
    frame_to_receive_log_.clear();
}

void TFormMain::frame(FrameEvent event, std::span<const std::uint8_t> frame) {
    if (trace_) trace_->record(event, frame);
    wake();
    if (event == FrameEvent::Sent)
        frame_to_send_log_.assign(frame.begin(), frame.end());
    else if (event == FrameEvent::Received)
        frame_to_receive_log_.assign(frame.begin(), frame.end());
}

void TFormMain::set_trace(std::unique_ptr<FrameTrace> trace) {
    boxes_.keep_apart(trace ? trace->path() : QString());
    if (trace) {
        trace->on_error([this](int error_number) {
            boxes_.error(QStringLiteral("Trace-Datei: ") + io_error_text(error_number));
        });
        trace->on_resumed([this](std::uint64_t lost) {
            log_empfang(QStringLiteral("Trace-Datei: %1 Zeilen nicht geschrieben").arg(lost));
        });
    }
    trace_ = std::move(trace);
}

void TFormMain::save_log(const LogView& pane) {
    // The last value turns on the dialog's question before replacing a file, since a saved log
    // takes exactly the chosen name.
    static const FileDialogOptions text_dialog{QStringLiteral("txt"), QStringLiteral("C:"),
                                               QStringLiteral("Text - Dateien (*.txt)"), 1, true};
    const std::optional<QString> chosen =
        boxes_.ask_file_name(text_dialog, BoxQueue::FileDialog::Save);
    if (!chosen) return;
    pane.model().save(*chosen);
}

void TFormMain::save_sent_log() {
    save_log(*MemoSenden);
}

void TFormMain::save_received_log() {
    save_log(*MemoEmpfang);
}

void TFormMain::clear_sent_log() {
    MemoSenden->clear();
}

void TFormMain::clear_received_log() {
    MemoEmpfang->clear();
}

void TFormMain::show_rs232() {
    // Painted only when it changes: the tick runs often.
    const bool active = rs232_.lit();
    if (rs232_shown_ == active) return;
    rs232_shown_ = active;
    const QColor colour = active ? QColor(Qt::yellow) : QColor(Qt::white);
    activity_lamp->set_fill(colour);
    QPalette pal = activity_label->palette();
    pal.setColor(QPalette::Window, colour);
    activity_label->setPalette(pal);
    activity_label->setText(QStringLiteral("RS232"));
}

QString TFormMain::connection_text() const {
    return connection_label->text();
}

void TFormMain::set_connection_label(const QString& text, bool connected) {
    // Lime green while connected (and in the design state), the window's own
    // colours while searching; the text stays black on lime so it can be read.
    paint_connection_label(text, connected ? diag_style::kLime : palette().color(QPalette::Window),
                           connected ? QColor(Qt::black) : palette().color(QPalette::WindowText));
}

// Colours, text and accessible name change together, so a screen reader announces the same state
// that is visible.
void TFormMain::paint_connection_label(const QString& text, const QColor& background,
                                       const QColor& foreground) {
    QPalette pal = connection_label->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, foreground);
    connection_label->setPalette(pal);
    connection_label->setText(text);
    connection_label->setAccessibleName(text);
}

void TFormMain::show_port(const QString& text) {
    port_label->setText(text);
    port_label->setAccessibleName(text);
}

void TFormMain::show_ports_in_use(const QString& text) {
    port_in_use->setText(text);
    port_in_use->setAccessibleName(text);
    port_in_use->setVisible(!text.isEmpty());
    if (!text.isEmpty()) notice(text);
}

void TFormMain::ask_network_address() {
    const QStringList recent = settings_ ? settings_->recent_addresses() : QStringList();
    const auto address = boxes_.network_address(recent.value(0));
    if (!address) return;
    if (settings_) settings_->remember_address(*address);
    port_choice->choose(*address);
}

void TFormMain::restart_connection() {
    if (!statusBar()->currentMessage().isEmpty() && note_ == kSlowControllerHint)
        statusBar()->clearMessage();
    MemoEmpfang->clear();
    show_ports_in_use(QString());
    asked_.clear();
    quality_.reset();
    session_.connect(port_choice->chosen_path());
}

void TFormMain::show_run_figures() {
    sensor_->show_figures();
    reception_->show_figures();
}

// Shown from the first connection on; it says nothing while searching.
void TFormMain::show_link_quality() {
    if (!link_.line_guard().watching()) {
        if (quality_shown_) {
            quality_shown_.reset();
            link_quality->clear();
            link_quality->setToolTip(QString());
            quality_tip_shown_.clear();
            link_quality->setAccessibleName(QString());
            link_quality->setPalette(palette());
        }
        return;
    }
    const LinkQuality::State state = quality_.state();
    const QString text = link_quality_text(quality_);
    if (quality_shown_ != text) {
        quality_shown_ = text;
        const QColor amber(255, 190, 0);
        const bool red =
            state != LinkQuality::State::Good && state != LinkQuality::State::Disturbed;
        const QColor background = state == LinkQuality::State::Good        ? diag_style::kLime
                                  : state == LinkQuality::State::Disturbed ? amber
                                                                           : diag_style::kRed;
        QPalette pal = link_quality->palette();
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::WindowText, red ? QColor(Qt::white) : QColor(Qt::black));
        link_quality->setPalette(pal);
        link_quality->setText(text);
        link_quality->setAccessibleName(text);
    }
    // Built each tick, set only when it changed: the tick runs often.
    const QString tip = link_quality_tooltip(quality_);
    if (tip != quality_tip_shown_) {
        quality_tip_shown_ = tip;
        link_quality->setToolTip(tip);
    }
}

void TFormMain::show_running_tests() {
    const QString text = running_tests_text(sensor_->test(), reception_->test());
    if (text == running_tests->text()) return;
    running_tests->setText(text);
    running_tests->setAccessibleName(text.isEmpty() ? QString()
                                                    : QStringLiteral("Laufende Tests: ") + text);
    running_tests->setVisible(!text.isEmpty());
}

// A notice, not a box: the user goes on, and the figures stay in sight.
void TFormMain::say_missed_answers() {
    const QStringList notices = asked_.take_missed(link_.figures());
    if (!notices.isEmpty()) notice(notices.join(QStringLiteral("; ")));
}

void TFormMain::notice(const QString& text) {
    show_note(text, kNoticeMs);
}

void TFormMain::show_note(const QString& text, int ms) {
    int room = statusBar()->width() -
               2 * statusBar()->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) - 8;
    for (QWidget* w : std::initializer_list<QWidget*>{running_tests, link_silence, link_status})
        if (!w->isHidden()) room -= w->sizeHint().width() + 6;
    // Not laid out yet (a window never shown): nothing to give way to.
    const QString shown = statusBar()->isVisible() ? statusBar()->fontMetrics().elidedText(
                                                         text, Qt::ElideRight, std::max(0, room))
                                                   : text;
    note_ = text;
    statusBar()->showMessage(shown, ms);
    statusBar()->setToolTip(shown == text ? link_status_tooltip() : text);
}
