// The CSV logs of zk3ctl's tests against the window's for the same answers:
// byte for byte, header, rows, code page and line ends.

#include "app/form_main.h"
#include "ctl/ctl_rig.h"
#include "files/text_file.h"
#include "support/form_peer.h"
#include "support/frames.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The size is compared first, because with fewer bytes heard than the request has, the start of
// the tail would lie before the beginning of heard.
bool ends_with(const Bytes& heard, const Bytes& request) {
    return heard.size() >= request.size() &&
           std::equal(request.begin(), request.end(),
                      heard.end() - static_cast<long>(request.size()));
}

// A controller that answers from fixed lists: the version, the model's
// configuration, and the n-th sensor request with the n-th status (later
// ones go unanswered). X-codes are pushed by the test.
struct ScriptedController {
    std::vector<Bytes> statuses;
    // Counts past the end of statuses too, so requests beyond the list go unanswered and the list
    // does not start again.
    std::size_t sensor_requests = 0;

    // The callback keeps this and a plain pointer to the device, so the controller must live as
    // long as bytes can arrive. A shared pointer to the device would make the device own itself
    // through its callback.
    void attach(const std::shared_ptr<MemoryDevice>& device) {
        auto heard = std::make_shared<Bytes>();
        MemoryDevice* d = device.get();
        // Requests arrive byte by byte, so one is recognised at its last byte by comparing the
        // tail of what was heard. Unknown bytes before it do no harm.
        d->on_byte = [this, d, heard](std::uint8_t b) {
            heard->push_back(b);
            if (ends_with(*heard, frame(TeleType::GetProgrammversion))) {
                d->send_to_pc(frame(TeleType::Programmversion, latin1("ZK3 V1.07")));
            } else if (ends_with(*heard, frame(TeleType::GetKonfig))) {
                const sim_konfig_t k = ControllerModel::default_konfig();
                d->send_to_pc(frame(TeleType::SendKonfig, Bytes(k.begin(), k.end())));
            } else if (ends_with(*heard, frame(TeleType::GetSensorstatus))) {
                if (sensor_requests < statuses.size())
                    d->send_to_pc(frame(TeleType::SendSensorstatus, statuses[sensor_requests]));
                ++sensor_requests;
            } else {
                // An incomplete request leaves here with its bytes kept; the buffer is emptied
                // only after a request was recognised.
                return;
            }
            heard->clear();
        };
    }
};

// The number of entries fixes the number of rows in the sensor log: six here, which the sensor
// test counts as 1 + 6 lines with the header.
std::vector<Bytes> some_statuses() {
    return {{5, 12, 40, 3, 0, 17, 144},  {1, 0, 0, 0, 0, 0, 0},
            {8, 61, 255, 1, 2, 3, 0x08}, {0, 33, 99, 98, 97, 96, 0x80},
            {9, 7, 7, 7, 7, 7, 0x78},    {3, 250, 131, 0, 131, 0, 0x40}};
}

// X-codes as the controller model sends them on its own.
std::vector<Bytes> some_xcodes() {
    ControllerModel model(11);
    std::vector<Bytes> out;
    model.sink = [](const std::vector<std::uint8_t>&) {};
    model.on_send = [&out](const std::vector<std::uint8_t>& bytes, bool) {
        // The second byte of a frame is its type; whatever else the model sends is left out.
        if (bytes[1] == type_code(TeleType::Xcode)) out.push_back(bytes);
    };
    model.set_xcode_interval_ms(100);
    model.advance(1500);
    return out;
}

class CtlWindowTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The window: connected, the test started through its button, ticked,
    // the X-codes pushed one a tick, stopped again.
    QByteArray window_log(const char* button, const char* interval,
                          const std::vector<Bytes>& xcodes) {
        // The controller is attached before the form is activated, so that it hears the first
        // request, and declared before the form, so that it outlives it.
        MemoryWsc32 sio;
        const auto device = sio.add_port();
        ScriptedController controller{some_statuses()};
        controller.attach(device);
        ScriptedDialogs dialogs;
        TFormMain form(sio, dialogs, [] { return kCtlTime; });
        clock_by_ticks(form);
        form.FormActivate();
        for (int i = 0; i < 10; ++i) form.tick();
        EXPECT_EQ(form.findChild<QLabel*>("Label62")->text(), "  Connected");
        if (interval)
            form.findChild<QLineEdit*>("Edit_AInt")->setText(QString::fromLatin1(interval));
        // The answer has to be queued before the click, as the file dialog is asked for within it.
        dialogs.answers.push_back(path("window.csv"));
        form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        run(form, device, xcodes);
        form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return read_file_bytes(path("window.csv"));
    }

    QByteArray ctl_log(const QStringList& words, const std::vector<Bytes>& xcodes) {
        CtlRig rig;
        // The rig's own model is taken off the line so that the scripted controller is the one
        // that answers, with the same lists as for the window.
        detach_model(rig.model, rig.device);
        ScriptedController controller{some_statuses()};
        controller.attach(rig.device);
        EXPECT_FALSE(rig.start(words + QStringList{"--csv", path("ctl.csv")}));
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(rig.tick());
        // One X-code a tick, the same pace as run() keeps for the window.
        for (const Bytes& code : xcodes) {
            rig.device->send_to_pc(code);
            EXPECT_FALSE(rig.tick());
        }
        for (int i = 0; i < 30; ++i) EXPECT_FALSE(rig.tick());
        rig.run->request_stop();
        EXPECT_EQ(rig.tick(), 0);
        return read_file_bytes(path("ctl.csv"));
    }

    static void run(TFormMain& form, const std::shared_ptr<MemoryDevice>& device,
                    const std::vector<Bytes>& xcodes) {
        for (const Bytes& code : xcodes) {
            device->send_to_pc(code);
            form.tick();
        }
        // With interval 0, thirty ticks are more than the six statuses need. Once the list is used
        // up no more rows come, so the exact number of ticks does not show in the log.
        for (int i = 0; i < 30; ++i) form.tick();
    }
};

}  // namespace

TEST_F(CtlWindowTest, SensorTestLogIsTheWindowsByteForByte) {
    const QByteArray window = window_log("bt_ZK3_DT", "0", {});
    const QByteArray ctl = ctl_log({"sensor-test", "--interval", "0"}, {});
    // The count guards against two logs that agree only because both are empty or lack rows.
    EXPECT_EQ(window.count("\r\n"), 1 + 6);
    EXPECT_EQ(ctl, window);
}

TEST_F(CtlWindowTest, ReceptionTestLogIsTheWindowsByteForByte) {
    const std::vector<Bytes> xcodes = some_xcodes();
    // Without this, a model that sent few or no X-codes would leave little to compare.
    ASSERT_GE(xcodes.size(), 10u);
    const QByteArray window = window_log("Button1", nullptr, xcodes);
    const QByteArray ctl = ctl_log({"reception-test"}, xcodes);
    EXPECT_EQ(window.count("\r\n"), 1 + static_cast<qsizetype>(xcodes.size()));
    EXPECT_EQ(ctl, window);
}
