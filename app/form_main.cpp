#include "form_main.h"

#include "csv_reader.h"
#include "dauertest.h"
#include "empfang_page.h"
#include "konfig_page.h"
#include "lamp.h"
#include "sensor_page.h"
#include "string_grid.h"
#include "xcode.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kLime(0x00, 0xFF, 0x00);

QString com_name(std::int32_t port) {
    return QStringLiteral("COM%1").arg(port + 1);
}

QPushButton* make_button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

QLabel* make_label(const QString& name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QPlainTextEdit* make_memo(const QString& name, const QString& caption, QWidget* parent) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setAccessibleName(caption);
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setMaximumBlockCount(TFormMain::kMaxLogLines);
    return m;
}

}  // namespace

TFormMain::TFormMain(Wsc32& sio, Dialogs& dialogs, Clock clock, QWidget* parent)
    : QMainWindow(parent),
      uart(sio, timers),
      tele(uart, timers),
      sio_(sio),
      dialogs_(dialogs),
      clock_(std::move(clock)) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("ZK3 Konfig 1V0"));
    resize(1098, 932);
    build_window();
    connect_controls();
    TimerMain = new QTimer(this);
    TimerMain->setObjectName(QStringLiteral("TimerMain"));
    TimerMain->setInterval(50);
    TimerMain->setTimerType(Qt::PreciseTimer);
    connect(TimerMain, &QTimer::timeout, this, &TFormMain::tick);

    auto send_sensor = [this] { tele.sender.tele_get_sensorstatus(); };
    auto send_konfig = [this] { tele.sender.tele_get_konfig_ZK3(); };
    auto to_senden = [this](const QString& t) { log_senden(t); };
    auto to_empfang = [this](const QString& t) { log_empfang(t); };
    sensor_test =
        std::make_unique<SensorDauertest>(send_sensor, to_senden, to_empfang, timers, clock_);
    empfang_test = std::make_unique<EmpfangsDauertest>(
        send_konfig, to_senden, to_empfang, clock_,
        [this](const XcodeShown& shown) { empfang_page->show_xcode(shown); });
}

TFormMain::~TFormMain() = default;

void TFormMain::build_window() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("FormContent"));
    content->setMinimumSize(1080, 900);
    auto* outer = new QHBoxLayout(content);

    auto* left = new QVBoxLayout;
    auto* strip = new QGridLayout;
    auto* label1 =
        make_label(QStringLiteral("Label1"), QStringLiteral("Gesendete TELEGRAMME"), content);
    auto* label5 =
        make_label(QStringLiteral("Label5"), QStringLiteral("Empfangene TELEGRAMME"), content);
    MemoSenden = make_memo(QStringLiteral("MemoSenden"), label1->text(), content);
    MemoEmpfang = make_memo(QStringLiteral("MemoEmpfang"), label5->text(), content);
    label1->setBuddy(MemoSenden);
    label5->setBuddy(MemoEmpfang);
    auto* clear_senden =
        make_button(QStringLiteral("BT_clear_memo_empfang"), QStringLiteral("Clear"), content);
    auto* clear_empfang =
        make_button(QStringLiteral("bt_clear_memo_senden"), QStringLiteral("Clear"), content);
    clear_senden->setAccessibleName(QStringLiteral("Clear Gesendete TELEGRAMME"));
    clear_empfang->setAccessibleName(QStringLiteral("Clear Empfangene TELEGRAMME"));
    strip->addWidget(label1, 0, 0);
    strip->addWidget(label5, 0, 1);
    strip->addWidget(MemoSenden, 1, 0);
    strip->addWidget(MemoEmpfang, 1, 1);
    strip->addWidget(clear_senden, 2, 0, Qt::AlignLeft);
    strip->addWidget(clear_empfang, 2, 1, Qt::AlignLeft);
    left->addLayout(strip, 1);

    PageControl1 = new QTabWidget(content);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    sensor_page = new SensorPage;
    konfig_page = new KonfigPage;
    empfang_page = new EmpfangPage;
    PageControl1->addTab(sensor_page, QStringLiteral("Sensorstatus"));
    PageControl1->addTab(konfig_page, QStringLiteral("ZK3 Konfiguration"));
    PageControl1->addTab(empfang_page, QStringLiteral("Dauertest Empfang"));
    left->addWidget(PageControl1, 3);
    outer->addLayout(left, 1);

    auto* column = new QVBoxLayout;
    Label62 = make_label(QStringLiteral("Label62"), QString(), content);
    Label62->setAccessibleName(QStringLiteral("Verbindungsstatus"));
    Label62->setAutoFillBackground(true);
    Label62->setMinimumWidth(120);
    QFont bold = Label62->font();
    bold.setBold(true);
    Label62->setFont(bold);
    set_connection_label(QString(), true);
    Shape1 = new Lamp(content);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAccessibleName(QStringLiteral("Verbindung"));
    Shape1->setFill(Qt::red);
    Label60 = make_label(QStringLiteral("Label60"), QStringLiteral("COMx"), Shape1);
    Label60->setAlignment(Qt::AlignCenter);
    Label60->setAccessibleName(QStringLiteral("Port"));
    ShapeRS232 = new Lamp(content);
    ShapeRS232->setObjectName(QStringLiteral("ShapeRS232"));
    ShapeRS232->setAccessibleName(QStringLiteral("RS232"));
    LabelRS232 = make_label(QStringLiteral("LabelRS232"), QStringLiteral("RS232"), ShapeRS232);
    LabelRS232->setAlignment(Qt::AlignCenter);
    LabelRS232->setAutoFillBackground(true);
    for (Lamp* lamp : {Shape1, ShapeRS232}) {
        auto* l = new QVBoxLayout(lamp);
        l->addWidget(lamp == Shape1 ? Label60 : LabelRS232, 0, Qt::AlignCenter);
    }
    Button2 = make_button(QStringLiteral("Button2"), QStringLiteral("Connect to ZK3"), content);
    Bt_beenden = make_button(QStringLiteral("Bt_beenden"), QStringLiteral("Beenden"), content);
    column->addWidget(Label62);
    column->addWidget(Shape1, 0, Qt::AlignHCenter);
    column->addWidget(ShapeRS232, 0, Qt::AlignHCenter);
    column->addWidget(Button2);
    column->addWidget(Bt_beenden);
    column->addStretch(1);
    outer->addLayout(column);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    setCentralWidget(scroll);
}

void TFormMain::connect_controls() {
    auto on = [this](QPushButton* b, void (TFormMain::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(Button2, &TFormMain::Button2Click);
    on(Bt_beenden, &TFormMain::Bt_beendenClick);
    on(findChild<QPushButton*>(QStringLiteral("BT_clear_memo_empfang")),
       &TFormMain::BT_clear_memo_empfangClick);
    on(findChild<QPushButton*>(QStringLiteral("bt_clear_memo_senden")),
       &TFormMain::bt_clear_memo_sendenClick);
    on(sensor_page->bt_get_prg_version, &TFormMain::bt_get_prg_versionClick);
    on(sensor_page->Button3, &TFormMain::Button3Click);
    on(sensor_page->Bt_get_sensordaten, &TFormMain::Bt_get_sensordatenClick);
    on(sensor_page->bt_ZK3_DT, &TFormMain::bt_ZK3_DTClick);
    on(konfig_page->bt_get_KonfigZK3, &TFormMain::bt_get_KonfigZK3Click);
    on(konfig_page->bt_konfig_senden, &TFormMain::bt_konfig_sendenClick);
    on(konfig_page->Button_SP_KONFIG, &TFormMain::Button_SP_KONFIGClick);
    on(konfig_page->Button_LADE_KONFIG, &TFormMain::Button_LADE_KONFIGClick);
    on(empfang_page->Button1, &TFormMain::Button1Click);
}

void TFormMain::register_hooks() {
    // Each hook runs through the error display, so a failing hook ends alone
    // and reception goes on.
    tele.register_tele_hooks(
        [this](bool e) { guarded([&] { hook_nak(e); }); },
        [this](bool e) { guarded([&] { hook_ack(e); }); },
        [this](bool e) { guarded([&] { hook_busy(e); }); },
        [this](T_tele_programmversion& r) { guarded([&] { hook_programmversion(r); }); },
        [this](bool e) { guarded([&] { hook_send_ready(e); }); },
        [this](T_tele_get_konfig_ZK3& r) { guarded([&] { hook_send_konfig(r); }); },
        [this](T_tele_get_sensorstatus& r) { guarded([&] { hook_send_sensorstatus(r); }); },
        [this](T_tele_xcode& r) { guarded([&] { hook_xcode(r); }); },
        [this](T_tele_fehlermeldung r) { guarded([&] { hook_fehlermeldung(r); }); },
        [this](T_tele_typ17& r) { guarded([&] { hook_typ17(r); }); });
}

// --- Start-up, tick, closing ---

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) FormActivate();
}

void TFormMain::FormActivate() {
    if (activated_) return;
    activated_ = true;
    MemoEmpfang->clear();
    MemoSenden->clear();
    register_hooks();
    konfig_block.fill(0);
    TimerMain->start();
    show_rs232();
    sensor_test->stop();
    empfang_test->stop();
    konfig_grid = std::make_unique<StringGrid>();
    konfig_reader = new TCSVReader(this);
    konfig_page->tick_start_boxes();
    timers.timer_connect = 2;
    connect_done = false;
    connect_attempts = 0;
    uart.port_nr = 0;
    ports_exhausted = false;
}

void TFormMain::tick() {
    TimerMainTimer();
    show_pending_boxes();
}

void TFormMain::TimerMainTimer() {
    in_tick_ = true;
    timers.count_down_timers();
    tele.receive_telegrams();
    show_rs232();
    guarded([this] { sensor_test->tick_step(); });
    connect_step();
    in_tick_ = false;
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: release the port and let the window close.
    uart.uart_close();
    TimerMain->stop();
    event->accept();
}

void TFormMain::Bt_beendenClick() {
    close();
}

// --- Boxes and errors ---

void TFormMain::show_message(const QString& text, std::function<void()> after) {
    show_box({false, text, std::move(after)});
}

void TFormMain::show_error(const QString& text) {
    // The error display ends every text with a full stop.
    show_box({true, text.endsWith(u'.') ? text : text + u'.', {}});
}

void TFormMain::show_box(PendingBox box) {
    pending_boxes_.push_back(std::move(box));
    if (!in_tick_) show_pending_boxes();
}

void TFormMain::show_pending_boxes() {
    // One box at a time, in the order asked; ticks go on while one is open.
    if (showing_box_) return;
    showing_box_ = true;
    while (!pending_boxes_.empty()) {
        PendingBox box = std::move(pending_boxes_.front());
        pending_boxes_.pop_front();
        if (box.is_error)
            dialogs_.error(box.text);
        else
            dialogs_.message(box.text);
        if (box.after) box.after();
    }
    showing_box_ = false;
}

std::optional<QString> TFormMain::ask_file_name(const FileDialogOptions& options,
                                                FileDialogMode mode) {
    const bool was_showing = showing_box_;
    showing_box_ = true;
    std::optional<QString> chosen =
        mode == FileDialogMode::Save ? dialogs_.saveFile(options) : dialogs_.openFile(options);
    showing_box_ = was_showing;
    return chosen;
}

void TFormMain::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EConvertError& e) {
        show_error(e.message());
    } catch (const EInOutError& e) {
        show_error(e.message());
    }
}

// --- Log panes and lamps ---

void TFormMain::log_senden(const QString& text) {
    MemoSenden->appendPlainText(text);
}

void TFormMain::log_empfang(const QString& text) {
    MemoEmpfang->appendPlainText(text);
}

void TFormMain::BT_clear_memo_empfangClick() {
    MemoSenden->clear();
}

void TFormMain::bt_clear_memo_sendenClick() {
    MemoEmpfang->clear();
}

void TFormMain::show_rs232() {
    const QColor colour = timers.timer_rs232 != 0 ? QColor(Qt::yellow) : QColor(Qt::white);
    ShapeRS232->setFill(colour);
    QPalette pal = LabelRS232->palette();
    pal.setColor(QPalette::Window, colour);
    LabelRS232->setPalette(pal);
    LabelRS232->setText(QStringLiteral("RS232"));
}

void TFormMain::set_connection_label(const QString& text, bool connected) {
    // Lime green while connected (and in the design state), the window's own
    // colours while searching; the text stays black on lime so it can be read.
    QPalette pal = Label62->palette();
    pal.setColor(QPalette::Window, connected ? kLime : palette().color(QPalette::Window));
    pal.setColor(QPalette::WindowText,
                 connected ? QColor(Qt::black) : palette().color(QPalette::WindowText));
    Label62->setPalette(pal);
    Label62->setText(text);
}

// --- Connection sequence ---

void TFormMain::connect_step() {
    if (connect_done || timers.timer_connect != 0) return;
    set_connection_label(QStringLiteral("Connecting..."), false);
    Label60->clear();
    Shape1->setFill(Qt::yellow);
    if (connect_attempts != 0) {
        if (device_kennung == QStringLiteral("ZK3")) {
            set_connection_label(QStringLiteral("  Connected"), true);
            Label60->setText(com_name(uart.port_nr));
            Shape1->setFill(kLime);
            MemoEmpfang->clear();
            log_empfang(QStringLiteral("ZK3 Connected via ") + com_name(uart.port_nr));
            connect_done = true;
            ++connect_attempts;
            return;
        }
        log_empfang(QStringLiteral("Connection via ") + com_name(uart.port_nr) +
                    QStringLiteral(" failed!"));
        sio_.SioDone(uart.port_nr);
        ++uart.port_nr;
    }
    while (sio_.SioReset(uart.port_nr, WSC_RxQueueSize, WSC_TxQueueSize) < 0) {
        ++uart.port_nr;
        if (uart.port_nr > 255) {
            ports_exhausted = true;
            break;
        }
    }
    if (ports_exhausted) {
        connect_done = true;
        show_message(
            QStringLiteral(
                "Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte erneut versuchen."),
            [this] {
                Shape1->setFill(Qt::red);
                set_connection_label(QString(), true);
                Label60->setText(QStringLiteral("Fail!"));
            });
    } else {
        sio_.SioDone(uart.port_nr);
        if (uart.uart_open(uart.port_nr) == UART_OPEN_FAILED) {
            // Nothing more may happen on the line while the box is open.
            connect_done = true;
            show_message(
                QStringLiteral(
                    "Der Comport konnte nicht geöffnet werden!! Fehler! Das Programm wird beendet"),
                [this] { close(); });
        } else {
            timers.timer_connect = 2;
            tele.sender.tele_get_programmversion();
        }
    }
    ++connect_attempts;
}

void TFormMain::Button2Click() {
    sio_.SioDone(uart.port_nr);
    MemoEmpfang->clear();
    timers.timer_connect = 2;
    connect_done = false;
    connect_attempts = 0;
    uart.port_nr = 0;
    ports_exhausted = false;
    device_kennung.clear();
}

// --- Request buttons ---

void TFormMain::bt_get_prg_versionClick() {
    tele.sender.tele_get_programmversion();
    log_senden(QStringLiteral("Sende Get Programmversion"));
    sensor_page->Edit_prg_version->clear();
}

void TFormMain::Button3Click() {
    tele.sender.tele_get_fehlerspeicher();
    log_senden(QStringLiteral("Sende Get Fehlerspeicher"));
    sensor_page->Edit1->clear();
}

void TFormMain::Bt_get_sensordatenClick() {
    tele.sender.tele_get_sensorstatus();
    log_senden(QStringLiteral("Sende Get Sensorstatus"));
}

void TFormMain::bt_get_KonfigZK3Click() {
    tele.sender.tele_get_konfig_ZK3();
    log_senden(QStringLiteral("Sende Get Konfig ZK3"));
}

// --- Hooks of the short replies ---

void TFormMain::hook_nak(bool) {
    log_empfang(QStringLiteral("NAK-Telegramm empfangen."));
}

void TFormMain::hook_ack(bool) {
    log_empfang(QStringLiteral("ACK-Telegramm empfangen."));
}

void TFormMain::hook_busy(bool) {
    log_empfang(QStringLiteral("BUSY-Telegramm empfangen."));
}

void TFormMain::hook_send_ready(bool) {
    log_empfang(QStringLiteral("tele_send_ready empfangen "));
}

void TFormMain::hook_programmversion(T_tele_programmversion& record) {
    const QString name = record.name;
    log_empfang(QStringLiteral("Programmversion-Telegramm empfangen: ") + name);
    sensor_page->Edit_prg_version->setText(name);
    device_kennung = name.left(3);
}

void TFormMain::hook_fehlermeldung(T_tele_fehlermeldung record) {
    QString line =
        QStringLiteral("Fehlermeldung-Telegramm empfangen: Code = %1").arg(record.code, 3);
    log_empfang(line);
    switch (record.code) {
        case 0:
            line = QStringLiteral("Kein Fehler");
            break;
        case 1:
            line = QStringLiteral("Flash Fehler");
            break;
        case 2:
            line = QStringLiteral("Windfahnen Fehler");
            break;
        default:
            break;
    }
    log_empfang(line);
    sensor_page->Edit1->setText(line);
}

void TFormMain::hook_typ17(T_tele_typ17&) {}
