// Windows numbers the ports itself: port n is COMn+1, COM1 to COM256.
#include "link/wsc32.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsPorts, PortNIsComNPlusOne) {
    qunsetenv("ZK3_PORTS");
    const auto sio = make_serial_wsc32();
    struct Case {
        int port;
        QString path;
    };
    for (const Case& c :
         {Case{0, "COM1"}, Case{2, "COM3"}, Case{255, "COM256"}, Case{256, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(sio->port_path(c.port), c.path);
        if (!c.path.isEmpty()) {
            EXPECT_EQ(sio->port_number(c.path), c.port);
        }
    }
}

TEST(WindowsPorts, OtherNamesHaveNoNumber) {
    qunsetenv("ZK3_PORTS");
    const auto sio = make_serial_wsc32();
    for (const char* name : {"COM0", "COM257", "LPT1", "COMX", "/dev/ttyS0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sio->port_number(QString::fromLatin1(name)), -1);
    }
    EXPECT_EQ(sio->port_number(QStringLiteral("com7")), 6);
}

// A port that is not there does not open, so the search goes on to the next.
TEST(WindowsPorts, AMissingPortDoesNotOpen) {
    qunsetenv("ZK3_PORTS");
    const auto sio = make_serial_wsc32();
    EXPECT_EQ(sio->SioReset(255, WSC_RxQueueSize, WSC_TxQueueSize), WSC_IE_OPEN);
    EXPECT_EQ(sio->SioReset(256, WSC_RxQueueSize, WSC_TxQueueSize), WSC_IE_BADID);
}

}  // namespace
