#pragma once
// A main window on in-memory ports, with scripted boxes and a fixed clock.

#include "app/dialogs.h"
#include "app/form_main.h"
#include "config/ui/konfig_page.h"
#include "link/telegramme.h"
#include "link/wsc32.h"
#include "support/fixed_time.h"
#include "support/form_peer.h"
#include "support/frames.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"
#include "support/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// The lines of a log pane, as it shows them.
inline QStringList pane_lines(const LogView* pane) {
    return pane->lines();
}

inline const std::vector<std::uint8_t> kVersionRequest{0xA5, 0x81, 0x00, 0x35, 0xA6};

// A device that answers every version request with the given text.
inline void answer_version(const std::shared_ptr<MemoryDevice>& device, const char* text) {
    auto heard = std::make_shared<std::vector<std::uint8_t>>();
    MemoryDevice* d = device.get();
    const auto answer = frame(5, latin1(text));
    d->on_byte = [d, heard, answer](std::uint8_t b) {
        heard->push_back(b);
        if (heard->size() >= kVersionRequest.size() &&
            std::equal(kVersionRequest.begin(), kVersionRequest.end(),
                       heard->end() - static_cast<long>(kVersionRequest.size())))
            d->send_to_pc(answer);
    };
}

// On a real line: the search runs until it has connected, again when a loaded
// machine made the controller miss its 100 ms. True once "  Connected".
inline bool search_until_connected(TFormMain& form) {
    for (int search = 0; search < 3; ++search) {
        if (!wait_until([&] { return peer(form).connection().done(); })) return false;
        if (peer(form).connection_label()->text() == "  Connected") return true;
        peer(form).connect_button()->click();
    }
    return false;
}

// A page unlike the controller's own, for a send and its read-back: suns 100
// to 111, delays 3 and 4, wind 30, storm 45, wind delay 12, output A3 of row 6
// "u", Ethernet off.
inline void fill_round_trip_page(KonfigPage& p) {
    for (int z = 0; z < 12; ++z) {
        p.SW_xx[z]->setText(QString::number(100 + z));
        p.VZ_OUT_xx[z]->setText("3");
        p.VZ_IN_xx[z]->setText("4");
        p.SW_WI_xx[z]->setText("30");
    }
    p.SW_Sturm->setText("45");
    p.VZ_Wind->setText("12");
    p.xx_A[5][2]->setCurrentIndex(3);
    p.CB_ETNET->setChecked(false);
}

// Typed over after the send: only the read-back brings the sent values back.
inline void spoil_round_trip_page(KonfigPage& p) {
    p.SW_xx[0]->setText("1");
    p.xx_A[5][2]->setCurrentIndex(0);
    p.CB_ETNET->setChecked(true);
}

// The page of the first file example: every output "-", every box ticked,
// sun 50, delays 5 and 10, wind 40, storm 50, wind delay 5, Ethernet on.
inline void fill_example_page(KonfigPage& p) {
    for (int z = 0; z < 12; ++z) {
        p.SW_xx[z]->setText("50");
        p.VZ_OUT_xx[z]->setText("5");
        p.VZ_IN_xx[z]->setText("10");
        p.SW_WI_xx[z]->setText("40");
    }
    p.SW_Sturm->setText("50");
    p.VZ_Wind->setText("5");
}

class FormTest : public ::testing::Test {
  protected:
    MemoryWsc32 sio;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> form;
    std::int64_t clock_jump_ms = 0;  // added to the run times' clock

    void start() {
        form = std::make_unique<TFormMain>(sio, dialogs, [] { return kFixedTime; });
        clock_by_ticks(*form, &clock_jump_ms);
        form->FormActivate();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) form->tick();
    }
    // Opens port 0 as the connection sequence would, and stops the sequence.
    std::shared_ptr<MemoryDevice> open_line() {
        auto device = sio.ports.empty() ? sio.add_port() : sio.ports[0];
        EXPECT_EQ(peer(form).uart().uart_open(0), 0);
        peer(form).connection().stop();
        return device;
    }
    static QStringList lines(const LogView* pane) { return pane_lines(pane); }
    QStringList empfang() const { return lines(peer(form).MemoEmpfang()); }
    QStringList senden() const { return lines(peer(form).MemoSenden()); }
};

#include "sim/controller_model.h"

// The window with the controller model behind port 0, connected.
class ConnectedFormTest : public FormTest {
  protected:
    ControllerModel model{7};
    std::shared_ptr<MemoryDevice> device;

    void SetUp() override {
        device = sio.add_port();
        attach_model(model, device);
        start();
        run(4);
        ASSERT_TRUE(peer(form).connection().done());
        ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
        peer(form).MemoEmpfang()->clear();
        device->from_pc.clear();
    }
    void TearDown() override { detach_model(model, device); }
    // Ticks with the controller's time moving on alongside.
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            form->tick();
            model.advance(50);
        }
    }
};
