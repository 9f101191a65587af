// The window's widgets: how the frame and the pages are laid out, their
// tooltips, shortcuts and tab order.
#include "app/form_main.h"

#include "app/konfig_control.h"
#include "app/lamp.h"
#include "app/log_view.h"
#include "app/port_choice.h"
#include "app/reception_control.h"
#include "app/sensor_control.h"
#include "app/status_texts.h"
#include "config/ui/konfig_page.h"
#include "diag/endurance_test.h"
#include "diag/ui/page_style.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "files/frame_trace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// The caption doubles as the accessible name, so buttons that share a caption must be given their
// own afterwards, as build_window does for both Clear and both Speichern… buttons. The object name
// counts too: add_shortcut derives the shortcut's name from it.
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

// The caption is set only as the accessible name here; the text seen on screen belongs to a
// separate label, whose text the caller passes in.
LogView* make_memo(const QString& name, const QString& caption, QWidget* parent) {
    auto* m = new LogView(parent);
    m->setObjectName(name);
    m->setAccessibleName(caption);
    return m;
}

// pane is the caption of the log pane the field belongs to. Both fields show the same placeholder,
// so the accessible name tells them apart, for example "Filter Gesendete TELEGRAMME".
QLineEdit* make_filter(const QString& name, const QString& pane, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(QStringLiteral("Filter"));
    f->setAccessibleName(QStringLiteral("Filter ") + pane);
    f->setClearButtonEnabled(true);
    return f;
}

QCheckBox* make_check_box(const QString& name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setAccessibleName(caption);
    return c;
}

// A page that scrolls inside itself when the window is too small for it.
QScrollArea* scrolling(QWidget* page, const QString& name) {
    // Made without a parent: addTab takes the scroll area over and setWidget hands it the page, so
    // both are deleted with the tab widget.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    // The page fills the area while there is room, and scroll bars appear once the area is smaller
    // than the page's minimum size. Without this the page would keep its own size however large
    // the tab is.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

}  // namespace

// Sets the control pointers that explain_controls, add_shortcuts and set_tab_order dereference
// without a null check, so it must run before those three. It builds from the inside out: log
// strip and tabs go into the splitter, the splitter and the right-hand column into content,
// content into a scroll area that becomes the central widget, and the status bar follows. Qt's
// parent chain owns the widgets; the members are plain pointers.
void TFormMain::build_window() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("FormContent"));
    auto* outer = new QHBoxLayout(content);

    // The log strip and the pages share the height through a splitter.
    log_splitter = new QSplitter(Qt::Vertical, content);
    log_splitter->setObjectName(QStringLiteral("LogSplitter"));
    // The strip may be collapsed to give a page all of the height; a page never is.
    log_splitter->setChildrenCollapsible(true);
    auto* strip_box = new QWidget;
    strip_box->setObjectName(QStringLiteral("LogStrip"));
    auto* strip = new QGridLayout(strip_box);
    strip->setContentsMargins(0, 0, 0, 0);
    // The strip's widgets start as children of content. Adding their layouts to the grid moves
    // them into strip_box, so they collapse together with it.
    auto* label1 =
        make_label(QStringLiteral("Label1"), QStringLiteral("Gesendete TELEGRAMME"), content);
    auto* label5 =
        make_label(QStringLiteral("Label5"), QStringLiteral("Empfangene TELEGRAMME"), content);
    MemoSenden = make_memo(QStringLiteral("MemoSenden"), label1->text(), content);
    MemoEmpfang = make_memo(QStringLiteral("MemoEmpfang"), label5->text(), content);
    label1->setBuddy(MemoSenden);
    label5->setBuddy(MemoEmpfang);
    // The names are crossed: "BT_clear_memo_empfang" clears the sent pane.
    clear_sent_button =
        make_button(QStringLiteral("BT_clear_memo_empfang"), QStringLiteral("Clear"), content);
    clear_received_button =
        make_button(QStringLiteral("bt_clear_memo_senden"), QStringLiteral("Clear"), content);
    // Replaces the accessible name make_button took from the caption; otherwise both buttons would
    // be announced as just "Clear".
    clear_sent_button->setAccessibleName(QStringLiteral("Clear Gesendete TELEGRAMME"));
    clear_received_button->setAccessibleName(QStringLiteral("Clear Empfangene TELEGRAMME"));
    const QString save_caption = QStringLiteral("Speichern…");
    save_sent_button = make_button(QStringLiteral("SaveSenden"), save_caption, content);
    save_received_button = make_button(QStringLiteral("SaveEmpfang"), save_caption, content);
    save_sent_button->setAccessibleName(save_caption + QStringLiteral(" Gesendete TELEGRAMME"));
    save_received_button->setAccessibleName(save_caption +
                                            QStringLiteral(" Empfangene TELEGRAMME"));
    log_times_box = make_check_box(QStringLiteral("LogTimes"), QStringLiteral("Zeiten"), content);
    log_hex_box =
        make_check_box(QStringLiteral("LogHex"), QStringLiteral("Rohdaten (hex)"), content);
    sent_filter = make_filter(QStringLiteral("FilterSenden"), label1->text(), content);
    received_filter = make_filter(QStringLiteral("FilterEmpfang"), label5->text(), content);
    // Each caption with its filter on one line: the lines of the pane get the height.
    for (auto [caption, filter, column] :
         {std::tuple(label1, sent_filter, 0), std::tuple(label5, received_filter, 1)}) {
        auto* head = new QHBoxLayout;
        head->addWidget(caption);
        // Stretch 1 against the caption's 0 gives the filter the width the caption leaves over.
        head->addWidget(filter, 1);
        strip->addLayout(head, 0, column);
    }
    strip->addWidget(MemoSenden, 1, 0);
    strip->addWidget(MemoEmpfang, 1, 1);
    for (auto [clear, save, column] :
         {std::tuple(clear_sent_button, save_sent_button, 0),
          std::tuple(clear_received_button, save_received_button, 1)}) {
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(clear);
        buttons->addWidget(save);
        // The stretch keeps Clear and Speichern… at the left under their pane. In column 1 the two
        // check boxes are added after it and so end up at the right edge.
        buttons->addStretch(1);
        // The options for both panes on the line of the received pane's buttons.
        if (column == 1) {
            buttons->addWidget(log_times_box);
            buttons->addWidget(log_hex_box);
        }
        strip->addLayout(buttons, 2, column);
    }
    // Row 1 holds the panes, so spare height goes to them, while the captions in row 0 and the
    // buttons in row 2 keep their own height.
    strip->setRowStretch(1, 1);
    strip->setVerticalSpacing(2);
    log_splitter->addWidget(strip_box);

    pages = new QTabWidget(content);
    pages->setObjectName(QStringLiteral("PageControl1"));
    sensor_page = new SensorPage;
    konfig_page = new KonfigPage(session_.model());
    reception_page = new ReceptionPage;
    // The configuration page scrolls its grid itself, its buttons stay below it.
    pages->addTab(scrolling(sensor_page, QStringLiteral("SensorScroll")),
                  QStringLiteral("Sensorstatus"));
    // The order of the three addTab calls fixes the page numbers: 0 sensors, 1 configuration, 2
    // reception. The table in add_shortcuts repeats these numbers, so moving a tab means changing
    // them there too.
    pages->addTab(konfig_page, QStringLiteral("ZK3 Konfiguration"));
    pages->addTab(scrolling(reception_page, QStringLiteral("EmpfangScroll")),
                  QStringLiteral("Dauertest Empfang"));
    pages->setMinimumHeight(260);
    log_splitter->addWidget(pages);
    // Overrides setChildrenCollapsible for the pages. Index 1 exists only once both widgets are in
    // the splitter, so this has to follow the two addWidget calls.
    log_splitter->setCollapsible(1, false);
    // eventFilter watches the splitter and, below, the three page widgets themselves rather than
    // the scroll areas around two of them.
    log_splitter->installEventFilter(this);
    for (QWidget* page : std::initializer_list<QWidget*>{sensor_page, konfig_page, reception_page})
        page->installEventFilter(this);
    // The log strip at its wanted height (kLinesInSight lines), the pages the rest.
    log_splitter->setStretchFactor(0, 0);
    log_splitter->setStretchFactor(1, 1);
    // The splitter has the only stretch in this row, so a wider window widens the logs and pages
    // while the right-hand column keeps its width.
    outer->addWidget(log_splitter, 1);

    auto* column = new QVBoxLayout;
    connection_label = make_label(QStringLiteral("Label62"), QString(), content);
    // A child label does not paint its palette's background unless this is on, so a background
    // colour set later would not show.
    connection_label->setAutoFillBackground(true);
    QFont bold = connection_label->font();
    bold.setBold(true);
    // Must come before the width is measured below: bold text is usually wider, and fontMetrics()
    // measures in the font set at that moment.
    connection_label->setFont(bold);
    // Wide enough for the longest state it shows.
    const int longest = connection_label->fontMetrics().horizontalAdvance(
        QStringLiteral("Verbindung unterbrochen"));
    // The text width plus 8 pixels, but at least 120: a text of 150 gives 158, one of 100 gives
    // 120.
    connection_label->setMinimumWidth(std::max(120, longest + 8));
    set_connection_label(QString(), true);
    connection_lamp = new Lamp(content);
    connection_lamp->setObjectName(QStringLiteral("Shape1"));
    connection_lamp->setAccessibleName(QStringLiteral("Verbindung"));
    connection_lamp->set_fill(Qt::red);
    port_label = make_label(QStringLiteral("Label60"), QStringLiteral("COMx"), connection_lamp);
    port_label->setAlignment(Qt::AlignCenter);
    show_port(port_label->text());
    activity_lamp = new Lamp(content);
    activity_lamp->setObjectName(QStringLiteral("ShapeRS232"));
    activity_lamp->setAccessibleName(QStringLiteral("RS232"));
    activity_label =
        make_label(QStringLiteral("LabelRS232"), QStringLiteral("RS232"), activity_lamp);
    activity_label->setAlignment(Qt::AlignCenter);
    activity_label->setAutoFillBackground(true);
    for (Lamp* lamp : {connection_lamp, activity_lamp}) {
        // Each label sits centred on its lamp through a layout of the lamp's own. The alignment
        // keeps the label at its natural size; without it the label would be stretched over the
        // lamp, and the filled background of activity_label would cover more of it.
        auto* l = new QVBoxLayout(lamp);
        l->addWidget(lamp == connection_lamp ? port_label : activity_label, 0, Qt::AlignCenter);
    }
    connect_button =
        make_button(QStringLiteral("Button2"), QStringLiteral("Connect to ZK3"), content);
    quit_button = make_button(QStringLiteral("Bt_beenden"), QStringLiteral("Beenden"), content);
    // Beside the search's own texts: a port another program has open.
    port_in_use = make_label(QStringLiteral("PortInUse"), QString(), content);
    port_in_use->setWordWrap(true);
    // Holds the label to the minimum width set for connection_label, so a long text wraps instead
    // of widening the column. That minimum must already be set: before, minimumWidth() would be 0
    // and this label would have no room.
    port_in_use->setMaximumWidth(connection_label->minimumWidth());
    QPalette warning = port_in_use->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    port_in_use->setPalette(warning);
    // A hidden widget takes no space in the column, so the lamps move up until there is something
    // to show.
    port_in_use->hide();
    report_button = make_button(QStringLiteral("bt_servicebericht"),
                                QStringLiteral("Servicebericht…"), content);
    column->addWidget(connection_label);
    column->addWidget(port_in_use);
    column->addWidget(connection_lamp, 0, Qt::AlignHCenter);
    column->addWidget(activity_lamp, 0, Qt::AlignHCenter);
    link_quality = make_label(QStringLiteral("LinkQuality"), QString(), content);
    link_quality->setAlignment(Qt::AlignCenter);
    link_quality->setAutoFillBackground(true);
    column->addWidget(link_quality);
    auto* port_caption =
        make_label(QStringLiteral("PortChoiceLabel"), QStringLiteral("Port"), content);
    // Both lists are fetched when the callbacks run, not now. settings_ is null until use_settings
    // is called, so the second callback checks it each time and gives an empty list without
    // settings.
    port_choice = new PortChoice(
        [this] { return link_.list_ports(); },
        [this] { return settings_ ? settings_->recent_addresses() : QStringList(); }, content);
    port_choice->on_network_asked([this] { ask_network_address(); });
    port_caption->setBuddy(port_choice);
    column->addWidget(port_caption);
    column->addWidget(port_choice);
    column->addWidget(connect_button);
    column->addWidget(report_button);
    column->addWidget(quit_button);
    column->addStretch(1);
    outer->addLayout(column);

    // When the window is smaller than the content needs, the whole content scrolls. The scroll
    // area takes ownership of content, which was made without a parent.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    setCentralWidget(scroll);

    statusBar()->setObjectName(QStringLiteral("LinkStatus"));
    statusBar()->setSizeGripEnabled(false);
    link_status = make_label(QStringLiteral("LinkStatusText"), QString(), statusBar());
    link_status->setToolTip(link_status_tooltip());
    statusBar()->setToolTip(link_status_tooltip());
    // Qt sends an empty message when a note times out or is cleared. The stored note is then
    // dropped and the status bar's tooltip goes back to explaining the figures; a new, non-empty
    // message leaves both alone.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (!message.isEmpty()) return;
        note_.clear();
        statusBar()->setToolTip(link_status_tooltip());
    });
    // On every page: which tests run, and for how long.
    running_tests = make_label(QStringLiteral("RunningTests"), QString(), statusBar());
    running_tests->setToolTip(QStringLiteral("Laufende Dauertests und ihre Laufzeit"));
    QFont running_font = running_tests->font();
    running_font.setBold(true);
    running_tests->setFont(running_font);
    running_tests->setContentsMargins(4, 0, 8, 0);
    running_tests->hide();
    // An explicit minimum replaces the one a label derives from its text, so the layout may
    // squeeze it. It is 1 because Qt treats 0 as not set. link_silence gets the same below.
    running_tests->setMinimumWidth(1);  // gives way to the figures, whole in its tooltip
    // Permanent widgets line up from left to right in the order they are added: running tests,
    // silence, figures.
    statusBar()->addPermanentWidget(running_tests);
    // Shown only while the controller is silent, in red beside the figures.
    link_silence = make_label(QStringLiteral("LinkSilence"), QString(), statusBar());
    link_silence->setAutoFillBackground(true);
    QPalette silence_palette = link_silence->palette();
    silence_palette.setColor(QPalette::Window, diag_style::kDarkRed);  // white on it: 7:1
    silence_palette.setColor(QPalette::WindowText, Qt::white);
    link_silence->setPalette(silence_palette);
    link_silence->setContentsMargins(4, 0, 4, 0);
    link_silence->hide();
    link_silence->setMinimumWidth(1);
    statusBar()->addPermanentWidget(link_silence);
    // Permanent, so a notice does not hide the figures.
    statusBar()->addPermanentWidget(link_status);
    // Called directly once with the current counts, so the figures do not wait for the session's
    // first change. It stays at the end, when the labels have been built.
    figures_changed(link_.figures().counts());
}

// Tooltips for the coded and short captions; the captions stay as they are.
void TFormMain::explain_controls() {
    // setToolTip replaces the whole text while add_shortcut appends to it, so this function must
    // run before add_shortcuts or the key names set there would be lost.
    const QString lamp = QStringLiteral(
        "Verbindung zur ZK3: rot keine, gelb Suche läuft, grün verbunden; darauf der Port");
    connection_lamp->setToolTip(lamp);
    port_label->setToolTip(lamp);
    connection_label->setToolTip(lamp);
    const QString rs232 = QStringLiteral(
        "RS232: gelb, solange in der letzten halben Sekunde Bytes von der ZK3 ankamen");
    activity_lamp->setToolTip(rs232);
    activity_label->setToolTip(rs232);
    port_choice->setToolTip(
        QStringLiteral("Port der ZK3; „Automatisch“ fragt alle Ports der Reihe nach"));
    connect_button->setToolTip(QStringLiteral("Sucht die ZK3 von vorn"));
    quit_button->setToolTip(QStringLiteral("Gibt den Port frei und schließt das Programm"));
    report_button->setToolTip(QStringLiteral(
        "Liest die ZK3 neu und schreibt einen Servicebericht als PDF, mit JSON daneben"));
    log_times_box->setToolTip(QStringLiteral("Zeigt vor jeder Zeile beider Fenster ihre Uhrzeit"));
    log_hex_box->setToolTip(
        QStringLiteral("Zeigt unter jedem Telegramm seine Bytes in Hex, Startbyte bis CRC"));
    clear_sent_button->setToolTip(QStringLiteral("Leert das Fenster „Gesendete TELEGRAMME“"));
    clear_received_button->setToolTip(QStringLiteral("Leert das Fenster „Empfangene TELEGRAMME“"));
    save_sent_button->setToolTip(
        QStringLiteral("Speichert „Gesendete TELEGRAMME“ mit Datum und Uhrzeit jeder Zeile"));
    save_received_button->setToolTip(
        QStringLiteral("Speichert „Empfangene TELEGRAMME“ mit Datum und Uhrzeit jeder Zeile"));
    log_splitter->setToolTip(
        QStringLiteral("Ziehen teilt die Höhe zwischen Telegrammen und Seiten"));
}

// Shortcuts leave every caption as it is; each is named in its control's tooltip.
void TFormMain::add_shortcut(const QKeySequence& keys, QWidget* shown_on,
                             std::function<void()> act) {
    // The shortcut belongs to the window, not to the control, so it also works while the control's
    // page is hidden. Key combinations must be unique in the window: if two shortcuts share one,
    // Qt reports it as ambiguous and does not emit activated.
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setObjectName(QStringLiteral("Shortcut_") + shown_on->objectName());
    connect(shortcut, &QShortcut::activated, this, std::move(act));
    const QString named = QStringLiteral("(%1)").arg(keys.toString(QKeySequence::NativeText));
    // Appends the keys to an existing tooltip, for example "Sucht die ZK3 von vorn (Ctrl+L)"; a
    // control without one shows just the keys in brackets. A second call for the same control
    // would append again.
    shown_on->setToolTip(shown_on->toolTip().isEmpty() ? named
                                                       : shown_on->toolTip() + u' ' + named);
}

void TFormMain::add_shortcuts() {
    // A button's shortcut shows its page first; a disabled button does nothing.
    const struct {
        QKeySequence keys;
        QPushButton* button;
        int page;  // -1: the frame's own
    } buttons[] = {
        {QKeySequence(Qt::Key_F5), sensor_page->Bt_get_sensordaten, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_O), konfig_page->Button_LADE_KONFIG, 1},
        {QKeySequence(Qt::CTRL | Qt::Key_R), konfig_page->bt_get_KonfigZK3, 1},
        {QKeySequence(Qt::CTRL | Qt::Key_S), konfig_page->Button_SP_KONFIG, 1},
        {QKeySequence(Qt::CTRL | Qt::Key_G), konfig_page->bt_vergleich, 1},
        {QKeySequence(Qt::CTRL | Qt::Key_T), konfig_page->bt_konfig_senden, 1},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), konfig_page->page_undo, 1},
        {QKeySequence(Qt::CTRL | Qt::Key_L), connect_button, -1},
    };
    // button and page are copied into the lambda because the table is local and gone by the time a
    // key is pressed.
    for (const auto& b : buttons)
        add_shortcut(b.keys, b.button, [this, button = b.button, page = b.page] {
            // click() ignores a disabled button by itself; the check comes first so that the page
            // does not change either.
            if (!button->isEnabled()) return;
            if (page >= 0) pages->setCurrentIndex(page);
            button->click();
        });
    // One key per tab. The loop runs to pages->count(), so a fourth tab needs a fourth key here,
    // or the loop would read past the end of the array.
    const int keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
    for (int i = 0; i < pages->count(); ++i) {
        // For i = 0 this gives Ctrl+1, the object name Shortcut_Page1 and the tab tooltip
        // "Sensorstatus (Ctrl+1)".
        const QKeySequence seq(Qt::CTRL | keys[i]);
        auto* shortcut = new QShortcut(seq, this);
        shortcut->setObjectName(QStringLiteral("Shortcut_Page%1").arg(i + 1));
        connect(shortcut, &QShortcut::activated, this, [this, i] { pages->setCurrentIndex(i); });
        pages->setTabToolTip(i, QStringLiteral("%1 (%2)").arg(
                                    pages->tabText(i), seq.toString(QKeySequence::NativeText)));
    }
}

// The work first: the tabs and the page from top left to bottom right, then
// the column on the right, then the log strip pane by pane. Widgets with a
// focus proxy (the tab widget) are left out: Qt 6.4 would split the chain.
void TFormMain::set_tab_order() {
    // The tab bar stands in for the tab widget, which only passes focus on to it.
    std::vector<QWidget*> order = {pages->tabBar()};
    // The widgets of all three pages go into one chain; Tab skips those on the pages not shown, as
    // they are invisible.
    for (const auto& page_order : {sensor_page->reading_order(), konfig_page->reading_order(),
                                   reception_page->reading_order()})
        order.insert(order.end(), page_order.begin(), page_order.end());
    for (QWidget* w : std::initializer_list<QWidget*>{
             port_choice, connect_button, report_button, quit_button, sent_filter, MemoSenden,
             clear_sent_button, save_sent_button, received_filter, MemoEmpfang,
             clear_received_button, save_received_button, log_times_box, log_hex_box})
        order.push_back(w);
    // Links neighbours from first to last: a, b, c become (a, b), then (b, c). Each call places
    // its second widget after its first, so the direction matters. Qt requires both widgets to be
    // in the same window, so this has to run after build_window has put everything in place.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}
