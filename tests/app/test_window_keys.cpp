// The keyboard in the window: tab order, shortcuts, and the focus after a
// refused configuration.

#include "config/ui/konfig_page.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "form_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include <map>

namespace {

// The chain's order of the named controls, each once.
QStringList chain_of(QWidget& window, const QStringList& names) {
    // Qt's focus chain is a ring, so the walk ends when it is back at its start. The start itself
    // is looked at last, so the first name found is the next stop after it. A name that is not in
    // the chain is missing from the result, which makes the comparison fail.
    QStringList order;
    QWidget* w = &window;
    do {
        w = w->nextInFocusChain();
        if (names.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
    } while (w != &window);
    return order;
}

// The expected order runs row by row: the outputs, the row's box, then sun, delays and wind. The
// fields for the whole page and the buttons follow after the last row.
QStringList konfig_page_order() {
    QStringList names;
    for (int r = 0; r < kKonfigRows; ++r) {
        for (int i = 0; i < kKonfigOutputs; ++i) names << konfig_output_name(r, i);
        names << konfig_box_name(KonfigBox::Row, r);
        // This row contributes only its outputs and its row box.
        if (r == kRowRe) continue;
        names << konfig_edit_name(KonfigEdit::SW, r) << konfig_box_name(KonfigBox::Sonne, r)
              << konfig_edit_name(KonfigEdit::VZ_OUT, r) << konfig_edit_name(KonfigEdit::VZ_IN, r)
              << konfig_edit_name(KonfigEdit::SW_WI, r) << konfig_box_name(KonfigBox::Wind, r);
    }
    return names << "SW_Sturm"
                 << "CB_Sturm"
                 << "VZ_Wind"
                 << "CB_ETNET"
                 << "Button_LADE_KONFIG"
                 << "bt_get_KonfigZK3"
                 << "Button_SP_KONFIG"
                 << "bt_vergleich"
                 << "bt_konfig_senden"
                 << "CB_Pruefen"
                 << "OpenHistory";
}

TEST_F(FormTest, TabOrderFollowsReadingOrderInTheFrameAndOnEveryPage) {
    start();
    const std::pair<const char*, QStringList> parts[] = {
        {"tabs", {"qt_tabwidget_tabbar"}},
        {"Sensorstatus",
         {"bt_get_prg_version", "Edit_prg_version", "Button3", "Edit1", "bt_sensorpruefung",
          "Bt_get_sensordaten", "Edit_AInt", "bt_ZK3_DT", "DT_OpenFolder", "ChartAll", "OpenRun",
          "SaveChart"}},
        {"ZK3 Konfiguration", konfig_page_order()},
        {"Dauertest Empfang",
         {"Edit_empfangX", "Edit_befehl", "Edit_Sensor", "Button1", "EM_OpenRun", "EM_Counts"}},
        {"column", {"PortChoice", "Button2", "bt_servicebericht", "Bt_beenden"}},
        {"log strip",
         {"FilterSenden", "MemoSenden", "BT_clear_memo_empfang", "SaveSenden", "FilterEmpfang",
          "MemoEmpfang", "bt_clear_memo_senden", "SaveEmpfang", "LogTimes", "LogHex"}},
    };
    QStringList whole;
    for (const auto& [part, names] : parts) {
        SCOPED_TRACE(part);
        // Checks the order within one part only; controls of other parts in between would go
        // unnoticed here. The walk over all names together, after the loop, catches those.
        EXPECT_EQ(chain_of(*form, names), names);
        whole << names;
    }
    // The parts follow each other in one chain: the tabs, the pages in their
    // order, the column, the log strip, and back to the tabs.
    EXPECT_EQ(chain_of(*form, whole), whole);
    // Starts at the last control of one page, so the first name found must be the first control of
    // the next page.
    EXPECT_EQ(chain_of(*peer(form).konfig_page()->open_history, whole).first(), "Edit_empfangX");
    QWidget* counts = form->findChild<QWidget*>(QStringLiteral("EM_Counts"));
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(chain_of(*counts, whole).first(), "PortChoice");
}

TEST_F(FormTest, ShortcutsPressTheirButtonsAndShowTheirPages) {
    start();
    // Loading and saving ask for a file. Neither gets a path, so the shortcuts press their buttons
    // without any file being chosen.
    dialogs.answers = {std::nullopt, std::nullopt};
    const struct {
        const char* keys;
        const char* button;
        int page;  // shown afterwards; the third was shown before
    } cases[] = {
        {"F5", "Bt_get_sensordaten", 0},   {"Ctrl+O", "Button_LADE_KONFIG", 1},
        {"Ctrl+R", "bt_get_KonfigZK3", 1}, {"Ctrl+S", "Button_SP_KONFIG", 1},
        {"Ctrl+G", "bt_vergleich", 1},     {"Ctrl+T", "bt_konfig_senden", 1},
        {"Ctrl+L", "Button2", 2},
    };
    std::map<QString, QShortcut*> by_keys;
    // The portable text is the same on every platform, so the keys in the table can be looked up
    // as written. The tooltip is compared with the native text, which is what the user sees.
    for (QShortcut* s : form->findChildren<QShortcut*>())
        by_keys[s->key().toString(QKeySequence::PortableText)] = s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto* button = form->findChild<QPushButton*>(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(by_keys.count(QString::fromUtf8(c.keys)), 1u);
        const QString shown =
            QKeySequence(QString::fromUtf8(c.keys)).toString(QKeySequence::NativeText);
        EXPECT_TRUE(button->toolTip().endsWith(QStringLiteral("(%1)").arg(shown)))
            << button->toolTip().toStdString();
        int clicks = 0;
        // The counter lives for one pass only, so the connection that refers to it is cut before
        // the pass ends.
        const auto counted = QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        // Starts on the third page, so that for the shortcuts of the other two pages the change is
        // theirs. Emitting activated() directly needs no active window or keyboard focus.
        peer(form).pages()->setCurrentIndex(2);
        emit by_keys[QString::fromUtf8(c.keys)]->activated();
        QObject::disconnect(counted);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(peer(form).pages()->currentIndex(), c.page);
    }
    // Pages count from 0 and keys from 1: page 0 is shown by Ctrl+1, page 2 by Ctrl+3.
    for (int page = 0; page < 3; ++page) {
        const QString keys = QStringLiteral("Ctrl+%1").arg(page + 1);
        SCOPED_TRACE(keys.toStdString());
        ASSERT_EQ(by_keys.count(keys), 1u);
        emit by_keys[keys]->activated();
        EXPECT_EQ(peer(form).pages()->currentIndex(), page);
        EXPECT_TRUE(peer(form).pages()->tabToolTip(page).contains(
            QKeySequence(keys).toString(QKeySequence::NativeText)));
    }
}

// The signal is emitted by hand, so it arrives whatever state the shortcut is in. What is
// connected to it has to respect the disabled button: no click and no message box.
TEST_F(FormTest, AShortcutDoesNothingWhileItsButtonIsDisabled) {
    start();
    QPushButton* send = peer(form).konfig_page()->bt_konfig_senden;
    send->setEnabled(false);
    int clicks = 0;
    QObject::connect(send, &QPushButton::clicked, [&] { ++clicks; });
    for (QShortcut* s : form->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QStringLiteral("Ctrl+T"))) emit s->activated();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

// After the box that refused the page, the focus is on the control it named.
TEST_F(FormTest, AfterARefusalTheFocusIsOnTheFieldItNamed) {
    // Each case spoils one thing on a valid example page. The control named need not be the one
    // changed: a wind threshold of 55 lies above the example's storm value of 50, and the focus
    // goes to SW_Sturm. An empty number field gives an error box, the others a message.
    const struct {
        const char* name;
        std::function<void(KonfigPage&)> spoil;
        const char* focused;
        ScriptedDialogs::Kind box;
    } cases[] = {
        {"sun threshold", [](KonfigPage& p) { p.SW_xx[5]->setText("200"); }, "SW_OU",
         ScriptedDialogs::Kind::Message},
        {"storm below wind", [](KonfigPage& p) { p.SW_WI_xx[2]->setText("55"); }, "SW_Sturm",
         ScriptedDialogs::Kind::Message},
        {"wind delay", [](KonfigPage& p) { p.VZ_Wind->setText("0"); }, "VZ_Wind",
         ScriptedDialogs::Kind::Message},
        {"no number", [](KonfigPage& p) { p.VZ_IN_xx[7]->setText(""); }, "VZ_IN_SM",
         ScriptedDialogs::Kind::Error},
        {"no row",
         [](KonfigPage& p) {
             for (auto* b : p.xx_CB) b->setChecked(false);
         },
         "NO_CB", ScriptedDialogs::Kind::Message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the count of exactly one box below hold for this case alone.
        dialogs.shown.clear();
        start();
        form->show();
        KonfigPage& page = *peer(form).konfig_page();
        // The page has to be in front, because a control on a hidden page does not get the focus
        // until it is shown.
        peer(form).pages()->setCurrentIndex(1);
        fill_example_page(page);
        c.spoil(page);
        // Puts the focus on the send button first, so that finding it elsewhere afterwards is the
        // work of the refusal.
        page.bt_konfig_senden->setFocus();
        page.bt_konfig_senden->click();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, c.box);
        // Asks the window for its own focus widget, which Qt keeps even while the window is not
        // the active one.
        ASSERT_NE(form->focusWidget(), nullptr);
        EXPECT_EQ(form->focusWidget()->objectName(), QString::fromUtf8(c.focused));
        // The mark is checked on line edits only; in the case "no row" the focus is on a check
        // box.
        if (auto* edit = qobject_cast<QLineEdit*>(form->focusWidget())) {
            EXPECT_TRUE(KonfigPage::marked(edit));
        }
    }
}

TEST_F(FormTest, LampsAndCodedCaptionsAreExplained) {
    start();
    // The list mixes lamps, labels, fields and buttons, so they are looked up as plain widgets,
    // and only a tooltip that is not empty is asked for.
    for (const char* name :
         {"Shape1", "Label60", "ShapeRS232", "LabelRS232", "Label62", "PortChoice", "LogTimes",
          "LogHex", "bt_get_prg_version", "Button3", "Edit_empfangX", "Button1", "bt_ZK3_DT"}) {
        auto* w = form->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->toolTip().isEmpty()) << name;
    }
    // The caption itself stays short; the explanation belongs in the tooltip.
    EXPECT_EQ(form->findChild<QLabel*>("LabelRS232")->text(), "RS232");
}

}  // namespace
