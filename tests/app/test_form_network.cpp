// The window through a real serial device server (ser2net) onto zk3sim: the
// address chosen in "Netzwerk…", the configuration there and back, and the
// server gone and back as an adapter pulled and plugged in again.

#include "app/port_choice.h"
#include "config/ui/konfig_page.h"
#include "form_fixture.h"
#include "support/device_server.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class FormNetworkTest : public ::testing::TestWithParam<bool> {
  protected:
    QTemporaryDir dir;
    QProcess sim;
    Ser2net server;
    std::unique_ptr<Wsc32> sio;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> form;

    void SetUp() override {
        const QString link = dir.filePath(QStringLiteral("zk3"));
        sim.start(QStringLiteral(ZK3SIM_PATH),
                  {QStringLiteral("--xcode-interval-ms"), QStringLiteral("0"),
                   QStringLiteral("--link"), link});
        ASSERT_TRUE(
            wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }));
        const QString why = server.start(link, dir.filePath(QStringLiteral("ser2net.yaml")));
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        // No device of this machine is searched: the table holds none.
        qputenv("ZK3_PORTS", "/nonexistent/zk3-no-port");
        sio = make_serial_wsc32();
        qunsetenv("ZK3_PORTS");
        form = std::make_unique<TFormMain>(*sio, dialogs);
        form->show();
    }
    void TearDown() override {
        form.reset();
        server.stop();
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QString address() const { return GetParam() ? server.rfc2217_url() : server.raw_url(); }
    QStringList empfang() const { return pane_lines(peer(form).MemoEmpfang()); }
    PortChoice* choice() const {
        return form->findChild<PortChoice*>(QStringLiteral("PortChoice"));
    }
};

}  // namespace

TEST_P(FormNetworkTest, ConnectsToTheAddressChosenAndCarriesTheConfiguration) {
    // The search at start-up finds nothing and says so.
    ASSERT_TRUE(wait_until([&] { return !dialogs.messages().empty(); }));
    dialogs.shown.clear();
    // "Netzwerk…" is the last entry; a cancelled dialog leaves the choice and the line.
    const int network = choice()->count() - 1;
    ASSERT_EQ(choice()->itemText(network), QStringLiteral("Netzwerk…"));
    dialogs.answers.push_back(std::nullopt);
    choice()->setCurrentIndex(network);
    emit choice()->activated(network);
    EXPECT_EQ(choice()->currentText(), QStringLiteral("Automatisch"));
    EXPECT_TRUE(peer(form).connection().done());
    // The address it gives is chosen and connected to, as a port chosen is.
    dialogs.answers.push_back(address());
    choice()->setCurrentIndex(network);
    emit choice()->activated(network);
    EXPECT_EQ(choice()->chosen_path(), address());
    EXPECT_EQ(choice()->currentText(), address());
    ASSERT_TRUE(wait_until([&] { return peer(form).connection().done(); }));
    EXPECT_EQ(peer(form).connection_label()->text(), "  Connected");
    EXPECT_EQ(peer(form).port_label()->text(), address());
    EXPECT_EQ(empfang(), QStringList{"ZK3 Connected via " + address()});

    KonfigPage& p = *peer(form).konfig_page();
    fill_round_trip_page(p);
    p.bt_konfig_senden->click();
    ASSERT_TRUE(wait_until([&] { return empfang().contains("ACK-Telegramm empfangen."); }));
    spoil_round_trip_page(p);
    p.bt_get_KonfigZK3->click();
    ASSERT_TRUE(wait_until([&] { return !dialogs.messages().empty(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{"Daten erfolgreich geladen!"});
    EXPECT_EQ(p.SW_xx[0]->text(), "100");
    EXPECT_EQ(p.SW_xx[11]->text(), "111");

    // The server goes away and comes back: the line is lost and found again.
    server.stop();
    ASSERT_TRUE(wait_until([&] { return peer(form).link().line_guard().interrupted(); }));
    ASSERT_TRUE(wait_until([&] {
        return empfang().filter("Verbindung unterbrochen: " + address() + ": ").size() == 1;
    }));
    ASSERT_TRUE(server.run().isEmpty());
    ASSERT_TRUE(wait_until([&] { return !peer(form).link().line_guard().interrupted(); }));
    EXPECT_EQ(empfang().filter("Verbindung wiederhergestellt: " + address() + ": ").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FormNetworkTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param_info) {
                             return std::string(param_info.param ? "Rfc2217" : "RawTcp");
                         });
