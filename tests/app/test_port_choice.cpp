/*
 * Runs the port list and the network address dialog against ports that exist only in memory and
 * can be plugged and unplugged at will. The list takes its ports, and optionally the recent
 * addresses, from functions it calls again when it is refreshed, so a test changes the source and
 * then looks at the entries. The chosen path must survive such changes. The dialog is tested
 * through the function that joins host, port and protocol into one address, then through its own
 * fields.
 */
#include "app/network_dialog.h"
#include "app/port_choice.h"
#include "support/memory_wsc32.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The captions in list order, so that one comparison covers order, wording and number of entries.
QStringList entries(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

}  // namespace

TEST(PortChoice, AutomaticFirstThenEveryPortReadAnewOnOpening) {
    // Declared before the list, whose function refers to it, so it is also destroyed after it.
    MemoryWsc32 sio;
    auto first = sio.add_port();
    first->info.description = QStringLiteral("USB-Seriell");
    PortChoice choice([&sio] { return sio.list_ports(); });
    EXPECT_EQ(choice.objectName(), QStringLiteral("PortChoice"));
    EXPECT_EQ(entries(choice),
              (QStringList{"Automatisch", "COM1  " + first->info.path + "  USB-Seriell"}));
    EXPECT_EQ(choice.currentIndex(), 0);
    // The automatic entry stands for no particular port, which is expressed as an empty path.
    EXPECT_TRUE(choice.chosen_path().isEmpty());

    // An adapter plugged in later is there the next time the list opens.
    auto later = sio.add_port();
    // Opening the list is what reads the ports again; no explicit refresh is needed here.
    choice.showPopup();
    choice.hidePopup();
    ASSERT_EQ(choice.count(), 3);
    EXPECT_EQ(choice.itemData(2).toString(), later->info.path);

    // The chosen port stays chosen; when it goes away it is marked, not dropped.
    choice.setCurrentIndex(2);
    later->unplug();
    choice.refresh();
    // The path stays bare while the caption gains the mark, so the choice is still valid when the
    // port returns. COM2 also keeps its number.
    EXPECT_EQ(choice.chosen_path(), later->info.path);
    EXPECT_EQ(choice.currentText(), "COM2  " + later->info.path + "  (nicht vorhanden)");
    later->replug();
    choice.refresh();
    EXPECT_EQ(choice.currentText(), "COM2  " + later->info.path);
    EXPECT_EQ(choice.count(), 3);
}

TEST(PortChoice, AddressesLastChosenThenNetworkWhichAsksAndKeepsTheChoiceUntilAnswered) {
    MemoryWsc32 sio;
    auto device = sio.add_port();
    QStringList recent{"rfc2217://10.1.2.3:2217", "socket://[::1]:4001"};
    // With a second function for the recent addresses the list also ends in "Netzwerk…"; the list
    // above, built without one, has no such entry.
    PortChoice choice([&sio] { return sio.list_ports(); }, [&recent] { return recent; });
    EXPECT_EQ(entries(choice),
              (QStringList{"Automatisch", "COM1  " + device->info.path, "rfc2217://10.1.2.3:2217",
                           "socket://[::1]:4001", "Netzwerk…"}));
    EXPECT_TRUE(choice.chosen_path().isEmpty());

    int asked = 0;
    choice.on_network_asked([&] { ++asked; });
    choice.setCurrentIndex(1);
    const int network = choice.count() - 1;
    choice.setCurrentIndex(network);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal
    // is given by hand. The count of 1 shows that merely moving the index does not ask.
    emit choice.activated(network);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(choice.chosen_path(), device->info.path);  // nothing answered yet

    // An address answered is chosen, listed or not.
    recent.prepend("socket://cabinet:4002");
    // The address is already among the recent ones here; the one chosen after it is not and must
    // get an entry all the same, ahead of "Netzwerk…".
    choice.choose("socket://cabinet:4002");
    EXPECT_EQ(choice.chosen_path(), "socket://cabinet:4002");
    EXPECT_EQ(choice.currentText(), "socket://cabinet:4002");
    EXPECT_EQ(choice.itemText(choice.count() - 1), "Netzwerk…");
    choice.choose("socket://elsewhere:1");
    EXPECT_EQ(choice.chosen_path(), "socket://elsewhere:1");
    EXPECT_EQ(choice.itemText(choice.count() - 1), "Netzwerk…");
}

struct Entered {
    const char* host;
    int port;
    bool rfc2217;
    const char* address;  // empty: none
};

TEST(NetworkDialog, TheFieldsGiveOneAddressOrNone) {
    const Entered cases[] = {
        {"10.1.2.3", 4001, false, "socket://10.1.2.3:4001"},
        {" cabinet.local ", 2217, true, "rfc2217://cabinet.local:2217"},
        {"::1", 7000, false, "socket://[::1]:7000"},
        {"[fe80::1]", 7000, true, "rfc2217://[fe80::1]:7000"},
        {"", 4001, false, ""},
        {"two words", 4001, false, ""},
        {"host:1", 4001, false, ""},
    };
    for (const Entered& c : cases) {
        SCOPED_TRACE(c.host);
        // Blanks around the host are cut off, and an IPv6 host gets brackets unless it has them:
        // "::1" becomes [::1]. An empty host, one with a blank inside and "host:1" give no
        // address.
        const auto entry = network_entry(QString::fromUtf8(c.host), c.port, c.rfc2217);
        EXPECT_EQ(entry.value_or(QString()), QString::fromUtf8(c.address));
    }
    // Filled in from the address last used; OK only while the fields give one.
    NetworkDialog dialog(QStringLiteral("rfc2217://[::1]:2217"));
    // The brackets belong to the address, not to the host field; address() puts them back, so the
    // text given comes out unchanged.
    EXPECT_EQ(dialog.host->text(), "::1");
    EXPECT_EQ(dialog.port->value(), 2217);
    EXPECT_EQ(dialog.kind->currentText(), "RFC 2217 (rfc2217://)");
    EXPECT_EQ(dialog.address(), std::optional<QString>("rfc2217://[::1]:2217"));
    dialog.host->clear();
    EXPECT_FALSE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
}
