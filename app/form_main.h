#pragma once
// The main window, the frame around the three pages: log panes, connection
// column, status bar, the 50 ms main tick, the box queue and the settings.
// The conversation lives in Zk3Session; the window and its page controls
// turn the session's events into boxes, pane lines and fields.

#include "app/activity_count.h"
#include "app/asked_requests.h"
#include "app/box_queue.h"
#include "app/dialogs.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "link/frame_observer.h"
#include "link/konvert.h"
#include "link/link_quality.h"
#include "link/link_session.h"
#include "link/monotonic.h"
#include "link/telegramme.h"
#include "link/wsc32.h"
#include "session/zk3_session.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QKeySequence;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class FrameTrace;
class Lamp;
class LogView;
class PortChoice;
class KonfigPage;
class SensorPage;
class ReceptionPage;
class SensorControl;
class KonfigControl;
class ReceptionControl;
class RunControl;
class ServiceReportControl;

class TFormMain : public QMainWindow, private SessionListener, private PageHost {
  public:
    // How long a notice stays in the status bar.
    static constexpr int kNoticeMs = 10'000;

    // The window talks through the serial layer and the dialogs it is given;
    // the clock stamps the test logs.
    TFormMain(Wsc32& sio, Dialogs& dialogs, Clock clock = system_now, QWidget* parent = nullptr);
    ~TFormMain() override;

    // From now on the window remembers its folders, interval, options, port
    // and geometry in settings; without, it remembers nothing. Before
    // FormActivate, so that a remembered port is the one connected to.
    void use_settings(Settings& settings);
    // The wanted size (the built one unless given) where the screen's free
    // area holds it, else the whole of that area, and inside it.
    static constexpr QSize kBuiltSize{1098, 932};
    void fit_to(const QRect& available, QSize wanted = kBuiltSize);
    // Start-up, once, when the window is first activated.
    void FormActivate();
    // One main tick, then the boxes it asked for (tests drive the ticks
    // through it; the window's own timer opens the boxes after its slot).
    void tick();
    // The clock of the tests' run times; a steady one unless given.
    void use_monotonic_clock(MonotonicClock clock) { monotonic_ = std::move(clock); }
    // The window's own timer rests while nothing needs a tick (the program
    // turns this on; tests that drive the ticks themselves need not).
    void rest_when_idle(bool on) { rest_when_idle_ = on; }

    // What the connection label shows, and whether the search has ended.
    QString connection_text() const;
    bool connection_ended() const { return link_.connection().done(); }
    bool connected() const { return link_.connected(); }

    void log_senden(const QString& text) override;
    void log_empfang(const QString& text) override;
    void log_asked(LinkFigures::RequestKind kind) override;

    // Closes without asking about running tests (a signal, a port that
    // would not open).
    void end_now();

    // Every frame sent and received goes to the trace as well ("--trace FILE").
    void set_trace(std::unique_ptr<FrameTrace> trace);

  protected:
    void showEvent(QShowEvent* event) override;
    // Until the user sets the log strip's height, it is fitted again whenever
    // the pages' room changes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class TFormMainTestPeer;

    void build_window();
    void connect_controls();
    void explain_controls();
    void add_shortcuts();
    void add_shortcut(const QKeySequence& keys, QWidget* shown_on, std::function<void()> act);
    void set_tab_order();
    // The height the tallest page needs to show what it must show at once.
    int pages_height_needed() const;
    // The log strip at its wanted height where the pages still get theirs,
    // else as low as it goes; a height the user set stays.
    void size_log_strip();
    // A restored geometry the window can be used at: not below its minimum
    // size, the title bar of the frame as saved on a screen.
    bool geometry_usable(const QSize& restored, const QRect& frame) const;
    // The main tick itself: the session's, with the window's work at its points.
    void main_tick();
    // The slot of TimerMain.
    void timer_fired();
    // Whether a timer, the search, a test or a check needs the next tick.
    bool tick_needed() const;
    void rest_or_wake();
    void wake();
    void show_rs232();
    void save_log(const LogView& pane);
    void set_connection_label(const QString& text, bool connected);
    void paint_connection_label(const QString& text, const QColor& background,
                                const QColor& foreground);
    void show_port(const QString& text);
    // The ports that another program has open, or none.
    void show_ports_in_use(const QString& text);
    void save_settings();
    // The check boxes whose state is remembered.
    std::array<std::pair<QCheckBox*, Option>, 3> remembered_options() const;
    // The figures beside both endurance tests.
    void show_run_figures();
    // The line's last minute in "LinkQuality", and the requests missed.
    void show_link_quality();
    void say_missed_answers();
    // "RunningTests" in the status bar.
    void show_running_tests();

    // The frame's buttons.
    void restart_connection();   // "Connect to ZK3"
    void ask_network_address();  // "Netzwerk…" in the port choice
    void quit();                 // "Beenden"
    // "Speichern…" beside each Clear button.
    void save_sent_log();
    void save_received_log();
    void clear_sent_log();
    void clear_received_log();

    // The window's work in the session's tick.
    void tick_begins() override;
    void received() override;
    bool checked() override;
    bool tests_stepped() override;
    void tick_ends() override;

    // What the session tells.
    void guard(const std::function<void()>& hook) override { guarded(hook); }
    void connection_step(const ConnectionStep& step) override;
    void line_lost() override;
    void line_back() override;
    void silence_began(const QString& since) override;
    void silence_ended() override;
    // The connection column, the readings' time and the sensor fields while
    // the line is out or the controller silent.
    void show_outage();
    void frame(FrameEvent event, std::span<const std::uint8_t> frame) override;
    void figures_changed(const LinkCounts& counts) override;
    void byte_received() override;
    void port_opening(bool again) override;

    // What the pages' logic asks of the frame.
    BoxQueue& boxes() override { return boxes_; }
    void notice(const QString& text) override;
    // A note in the status bar beside the figures, for ms or until the next:
    // shortened to the room the figures leave, whole in the tooltip.
    void show_note(const QString& text, int ms = 0);
    QString time_of_day() override { return clock_().time; }
    void guarded(const std::function<void()>& handler) override;
    std::optional<QString> ask_file(DialogFolder folder, FileDialogOptions options,
                                    BoxQueue::FileDialog mode) override;

    void version(const QString& name) override;
    void error_memory(std::uint8_t code) override;
    void sensor_status(const T_tele_get_sensorstatus& record) override;
    bool konfig_claimed(const konfig_block_t& block) override;
    void history_failed(const QString& text) override;
    void test_line(SessionTest test, LogSide side, const QString& text) override;

    Clock clock_;
    MonotonicClock monotonic_ = steady_ms;
    Settings* settings_ = nullptr;
    BoxQueue boxes_;
    bool activated_ = false;
    bool ending_now_ = false;  // closing without the question
    bool shown_ = false;
    bool strip_from_user_ = false;  // the user set the log strip's height
    bool sizing_strip_ = false;
    int strip_fitted_for_ = 0;  // the pages' need the strip was last fitted to
    QString note_;              // the status bar's note, whole
    std::uint64_t ticks_ = 0;
    bool rest_when_idle_ = false;
    bool resting_ = false;  // the main timer was stopped for want of work
    QElapsedTimer rest_clock_;

    Zk3Session session_;
    LinkSession& link_ = session_.link();
    LinkQuality quality_;
    std::optional<QString> quality_shown_;  // the text as last painted
    QString quality_tip_shown_;
    AskedRequests asked_;

    // Controls of the frame.
    LogView* MemoSenden = nullptr;
    LogView* MemoEmpfang = nullptr;
    QCheckBox* log_times_box = nullptr;            // "LogTimes"
    QCheckBox* log_hex_box = nullptr;              // "LogHex"
    QLineEdit* sent_filter = nullptr;              // "FilterSenden"
    QLineEdit* received_filter = nullptr;          // "FilterEmpfang"
    QPushButton* save_sent_button = nullptr;       // "SaveSenden"
    QPushButton* save_received_button = nullptr;   // "SaveEmpfang"
    QLabel* connection_label = nullptr;            // "Label62"
    QLabel* port_in_use = nullptr;                 // "PortInUse", a port another program has
    Lamp* connection_lamp = nullptr;               // "Shape1"
    QLabel* port_label = nullptr;                  // "Label60", on the connection lamp
    Lamp* activity_lamp = nullptr;                 // "ShapeRS232"
    QLabel* activity_label = nullptr;              // "LabelRS232", on the activity lamp
    QPushButton* connect_button = nullptr;         // "Button2"
    QPushButton* quit_button = nullptr;            // "Bt_beenden"
    QPushButton* report_button = nullptr;          // "bt_servicebericht"
    QPushButton* clear_sent_button = nullptr;      // "BT_clear_memo_empfang"
    QPushButton* clear_received_button = nullptr;  // "bt_clear_memo_senden"
    QSplitter* log_splitter = nullptr;             // "LogSplitter", log strip over pages
    QTabWidget* pages = nullptr;                   // "PageControl1"
    QTimer* main_timer = nullptr;                  // "TimerMain"
    QTimer* quality_fade_ = nullptr;               // ends a fault's minute while the tick rests
    PortChoice* port_choice = nullptr;             // "PortChoice"
    QLabel* link_status = nullptr;                 // the line of the status bar "LinkStatus"
    QLabel* link_quality = nullptr;                // "LinkQuality"
    QLabel* link_silence = nullptr;                // "LinkSilence", in the status bar
    QLabel* running_tests = nullptr;               // "RunningTests", in the status bar
    SensorPage* sensor_page = nullptr;
    KonfigPage* konfig_page = nullptr;
    ReceptionPage* reception_page = nullptr;

    // The pages' logic.
    std::unique_ptr<SensorControl> sensor_;
    std::unique_ptr<ReceptionControl> reception_;
    std::unique_ptr<KonfigControl> konfig_;
    std::unique_ptr<RunControl> runs_;
    std::unique_ptr<ServiceReportControl> report_;

    // The frame of the line a handler or hook logs next, if it logs one.
    std::vector<std::uint8_t> frame_to_send_log_;
    std::vector<std::uint8_t> frame_to_receive_log_;
    std::unique_ptr<FrameTrace> trace_;  // every frame, when asked for
    ActivityCount rs232_;
    std::optional<bool> rs232_shown_;  // the activity lamp's state as last painted
};
