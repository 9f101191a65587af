#pragma once
// The main window: log panes, link lamps, the three pages, the 50 ms main
// tick, the connection sequence and the short handlers of every control.

#include "dialogs.h"
#include "konvert.h"
#include "telegramme.h"
#include "timers.h"
#include "uart.h"
#include "wsc32.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class Lamp;
class KonfigPage;
class SensorPage;
class EmpfangPage;
class SensorDauertest;
class EmpfangsDauertest;
class StringGrid;
class TCSVReader;

class TFormMain : public QMainWindow {
  public:
    // The window talks through the serial layer and the dialogs it is given;
    // the clock stamps the test logs.
    TFormMain(Wsc32& sio, Dialogs& dialogs, Clock clock = system_now, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Start-up, once, when the window is first activated.
    void FormActivate();
    // One main tick, then the boxes it asked for.
    void tick();
    // The main tick itself.
    void TimerMainTimer();
    void connect_step();
    void show_rs232();
    void log_senden(const QString& text);
    void log_empfang(const QString& text);

    // Buttons.
    void Button2Click();
    void Bt_beendenClick();
    void BT_clear_memo_empfangClick();
    void bt_clear_memo_sendenClick();
    void bt_get_prg_versionClick();
    void Button3Click();
    void Bt_get_sensordatenClick();
    void bt_get_KonfigZK3Click();
    void bt_konfig_sendenClick();
    void Button_SP_KONFIGClick();
    void Button_LADE_KONFIGClick();
    void bt_ZK3_DTClick();
    void Button1Click();

    // Telegram hooks.
    void hook_nak(bool empfangen);
    void hook_ack(bool empfangen);
    void hook_busy(bool empfangen);
    void hook_send_ready(bool empfangen);
    void hook_programmversion(T_tele_programmversion& record);
    void hook_fehlermeldung(T_tele_fehlermeldung record);
    void hook_typ17(T_tele_typ17& record);
    void hook_send_konfig(T_tele_get_konfig_ZK3& record);
    void hook_send_sensorstatus(T_tele_get_sensorstatus& record);
    void hook_xcode(T_tele_xcode& record);

    // The link and the state of the run.
    Timers timers;
    Uart uart;
    Telegramme tele;
    konfig_block_t konfig_block{};
    std::array<QString, 13> sensor_codes;

    // Connection state.
    bool connect_done = false;
    std::int32_t connect_attempts = 0;
    bool ports_exhausted = false;
    QString device_kennung;

    // Controls of the frame.
    QPlainTextEdit* MemoSenden = nullptr;
    QPlainTextEdit* MemoEmpfang = nullptr;
    QLabel* Label62 = nullptr;
    Lamp* Shape1 = nullptr;
    QLabel* Label60 = nullptr;
    Lamp* ShapeRS232 = nullptr;
    QLabel* LabelRS232 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Bt_beenden = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTimer* TimerMain = nullptr;
    SensorPage* sensor_page = nullptr;
    KonfigPage* konfig_page = nullptr;
    EmpfangPage* empfang_page = nullptr;

    // Created at start-up.
    std::unique_ptr<StringGrid> konfig_grid;
    QPointer<TCSVReader> konfig_reader;
    std::unique_ptr<SensorDauertest> sensor_test;
    std::unique_ptr<EmpfangsDauertest> empfang_test;

    // Lines the log panes keep; older lines fall off the top.
    static constexpr int kMaxLogLines = 100000;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_window();
    void connect_controls();
    void register_hooks();
    // Shows a box now, or, inside the tick, once the tick has returned.
    void show_message(const QString& text, std::function<void()> after = {});
    void show_error(const QString& text);
    struct PendingBox {
        bool is_error;
        QString text;
        std::function<void()> after;  // what must follow the box's closing
    };
    void show_box(PendingBox box);
    void show_pending_boxes();
    // A file dialog; boxes that the tick asks for meanwhile wait until it is closed.
    enum class FileDialogMode { Save, Open };
    std::optional<QString> ask_file_name(const FileDialogOptions& options, FileDialogMode mode);
    // Runs a handler; a conversion or file error ends it and is shown.
    void guarded(const std::function<void()>& handler);
    void set_connection_label(const QString& text, bool connected);
    // Runs the checks and builds konfig_block; a failed check is shown.
    bool build_block_or_report();

    Wsc32& sio_;
    Dialogs& dialogs_;
    Clock clock_;
    bool activated_ = false;
    bool in_tick_ = false;
    bool showing_box_ = false;
    std::deque<PendingBox> pending_boxes_;
};
