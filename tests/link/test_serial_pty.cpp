// The serial backend on real pseudo-terminals: what an opening discards, a
// line that goes away, and the ports by name.

#include "support/memory_wsc32.h"
#include "support/pty_line.h"
#include "support/serial_rig.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A complete ACK frame: start byte, type 2, length 0 and the two CRC bytes. It has no payload and
// serves as a marker in the stream.
const std::vector<std::uint8_t> kAck = {0xA5, 0x02, 0x00, 0x7B, 0x6D};

// Builds a frame of type 5, the version reply, with one payload byte for each character of the
// text.
std::vector<std::uint8_t> version_frame(const char* text) {
    const std::string s = text;
    return make_frame(5, std::vector<std::uint8_t>(s.begin(), s.end()));
}

}  // namespace

TEST(SerialLine, BytesQueuedBeforeAnOpeningAreNotDecoded) {
    struct Case {
        const char* name;
        bool opened_before;  // queued while the port was closed between two openings
    } cases[] = {{"before the first opening", false}, {"between two openings", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyLine line;
        ASSERT_TRUE(line.ok());
        SerialRig rig(QByteArray::fromStdString(line.path()));
        // The second case opens and closes the port once beforehand, so the test also fails if
        // bytes are discarded at the first opening alone.
        if (c.opened_before) {
            ASSERT_EQ(rig.uart.uart_open(0), kUartOk);
            rig.uart.uart_close();
        }
        const auto stale = version_frame("ZK3 stale");
        ASSERT_TRUE(line.send(stale));
        // Wait until the kernel holds them at the program's end of the line.
        ASSERT_TRUE(
            rig.run_until([&] { return line.waiting() >= static_cast<int>(stale.size()); }));

        ASSERT_EQ(rig.uart.uart_open(0), kUartOk);
        // A frame sent after the opening marks how far the line has been read.
        ASSERT_TRUE(line.send(kAck));
        // Frames are decoded in the order they arrive. Once the ACK is through, a stale version
        // frame that had survived the opening would already be in rig.versions.
        ASSERT_TRUE(rig.run_until([&] { return rig.acks == 1; }));
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(rig.versions.empty()) << rig.versions.front().toStdString();
        rig.uart.uart_close();
    }
}

// The device is held, not its name: a second opening by the same path or
// through a symbolic link is refused as in use, for root as for anyone (the
// tests run as root in CI, where the terminal's exclusive flag holds nobody).
TEST(SerialLine, OneDeviceOpensOnceWhateverNameItIsOpenedBy) {
    PtyLine line;
    ASSERT_TRUE(line.ok());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QString::fromStdString(line.path());
    const QString link = dir.filePath(QStringLiteral("zk3"));
    ASSERT_TRUE(QFile::link(path, link));
    core_app();
    const std::unique_ptr<Wsc32> first = make_serial_wsc32({path});
    ASSERT_EQ(first->SioReset(0, 1024, 1024), WSC_OK);
    for (const QString& name : {path, link}) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<Wsc32> second = make_serial_wsc32({name});
        EXPECT_EQ(second->SioReset(0, 1024, 1024), WSC_IE_BUSY);
        EXPECT_EQ(second->SioRxQue(0), WSC_IE_NOPEN);
    }
    // The first keeps its line.
    ASSERT_TRUE(line.send(kAck));
    EXPECT_TRUE(wait_until([&] { return first->SioRxQue(0) == static_cast<int>(kAck.size()); }));
    first->SioDone(0);
    const std::unique_ptr<Wsc32> after = make_serial_wsc32({link});
    EXPECT_EQ(after->SioReset(0, 1024, 1024), WSC_OK) << "released with the port";
    after->SioDone(0);
    // Destroying the layer releases what it holds.
    { ASSERT_EQ(make_serial_wsc32({path})->SioReset(0, 1024, 1024), WSC_OK); }
    EXPECT_EQ(make_serial_wsc32({link})->SioReset(0, 1024, 1024), WSC_OK);
}

TEST(SerialLine, ALineThatGoesAwayFailsUntilReleasedAndOpensAgainWhenBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The port is opened through a symbolic link, so its name stays the same while the
    // pseudo-terminal behind it is replaced.
    const QString link = dir.filePath(QStringLiteral("zk3"));
    auto line = std::make_unique<PtyLine>();
    ASSERT_TRUE(QFile::link(QString::fromStdString(line->path()), link));
    SerialRig rig(QFile::encodeName(link));
    ASSERT_EQ(rig.uart.uart_open(0), kUartOk);
    EXPECT_FALSE(rig.uart.uart_lost());

    line->unplug();
    // With the link gone, the next opening finds no device under the name, just as with an adapter
    // that has been pulled out.
    QFile::remove(link);
    ASSERT_TRUE(rig.run_until([&] { return rig.uart.uart_lost(); }));
    // A lost line reports an empty queue and no error value, so a caller that reads by this count
    // simply finds nothing to read.
    EXPECT_EQ(rig.uart.uart_rxque(), 0);
    EXPECT_EQ(rig.uart.uart_open(0), kUartOpenFailed);
    EXPECT_FALSE(rig.uart.uart_lost()) << "the failed opening released the dead port";

    // The new terminal may get another path, so the link is made again to point at it.
    line = std::make_unique<PtyLine>();
    ASSERT_TRUE(QFile::link(QString::fromStdString(line->path()), link));
    ASSERT_EQ(rig.uart.uart_open(0), kUartOk);
    EXPECT_FALSE(rig.uart.uart_lost());
    // Opening alone does not show that the line works, so one frame is received here and one
    // request is sent below.
    ASSERT_TRUE(line->send(version_frame("ZK3 back")));
    ASSERT_TRUE(rig.run_until([&] { return !rig.versions.empty(); }));
    EXPECT_EQ(rig.versions.back(), QStringLiteral("ZK3 back"));
    rig.tele.sender.tele_get_programmversion();
    EXPECT_EQ(line->take_sent(), (std::vector<std::uint8_t>{0xA5, 0x81, 0x00, 0x35, 0xA6}));
    rig.uart.uart_close();
}

TEST(PortList, ReadAnewOnEveryCallWithStableNumbers) {
    core_app();
    std::unique_ptr<Wsc32> sio = serial_on("/x/a:/x/b");
    // Keeps the order in which list_ports() gives the ports, because that order follows the
    // variable and not the port numbers.
    auto listed = [&] {
        std::vector<std::pair<int, QString>> out;
        for (const PortInfo& p : sio->list_ports()) out.emplace_back(p.port, p.path);
        return out;
    };
    using Listing = std::vector<std::pair<int, QString>>;
    qputenv("ZK3_PORTS", "/x/a:/x/b");
    EXPECT_EQ(listed(), (Listing{{0, "/x/a"}, {1, "/x/b"}}));
    // A port that appears later gets the next number; the others keep theirs.
    qputenv("ZK3_PORTS", "/x/c:/x/b");
    // Numbers are given when a path is first seen: a has 0, b has 1 and c now gets 2, although c
    // is listed first.
    EXPECT_EQ(listed(), (Listing{{2, "/x/c"}, {1, "/x/b"}}));
    EXPECT_EQ(sio->port_path(2), QStringLiteral("/x/c"));
    // A path that is no longer listed keeps its number until the next rescan, so a number held
    // elsewhere does not change its meaning in between.
    EXPECT_EQ(sio->port_path(0), QStringLiteral("/x/a"));
    EXPECT_EQ(sio->port_number(QStringLiteral("/x/b")), 1);
    EXPECT_EQ(sio->port_number(QStringLiteral("/x/d")), 3) << "a path not listed gets a number too";
    // A new search numbers the ports as they are listed now.
    sio->rescan_ports();
    // The rescan forgets the old numbers and counts from 0 in the order of the list. Number 2
    // therefore has no path any more.
    EXPECT_EQ(listed(), (Listing{{0, "/x/c"}, {1, "/x/b"}}));
    EXPECT_EQ(sio->port_path(2), QString());
    // The environment belongs to the whole process, so the variable is removed before another test
    // can see it.
    qunsetenv("ZK3_PORTS");
}

TEST(PortList, MemoryPortsListedWithTheirNamesWhilePresent) {
    MemoryWsc32 sio;
    auto first = sio.add_port();
    // The missing port takes number 1 but is not listed, which is why the third one is found in
    // second place with number 2.
    sio.add_missing_port();
    auto third = sio.add_port();
    third->info.description = QStringLiteral("USB-Seriell");
    third->info.manufacturer = QStringLiteral("FTDI");
    third->info.serial_number = QStringLiteral("A1B2");
    std::vector<PortInfo> ports = sio.list_ports();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].port, 0);
    EXPECT_EQ(ports[1].port, 2);
    EXPECT_EQ(ports[1].path, sio.port_path(2));
    EXPECT_EQ(ports[1].manufacturer, QStringLiteral("FTDI"));
    first->unplug();
    ports = sio.list_ports();
    // Unplugging the first port removes it from the list, and the remaining one keeps its number
    // 2.
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].port, 2);
}
