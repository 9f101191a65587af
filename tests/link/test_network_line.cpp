// A line through a device server that turns a client away for a moment after
// the last one left, as ser2net does while it still holds its device.

#include "link/serial_line.h"
#include "support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Refuses the first `refusals` clients with the server's words, then takes
// the next one, keeps what it sends and answers with a frame's first bytes.
class BusyThenFreeServer {
  public:
    explicit BusyThenFreeServer(int refusals) : refusals_(refusals) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    QString url() const {
        return QStringLiteral("socket://127.0.0.1:%1").arg(server_.serverPort());
    }
    QByteArray taken;  // what the client that was taken sent
    int refused = 0;
    bool answered = false;

  private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            if (refused < refusals_) {
                ++refused;
                s->write("Port already in use\r\n");
                s->disconnectFromHost();
                continue;
            }
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                taken += s->readAll();
                if (taken.size() >= 4 && !answered) {
                    answered = true;
                    s->write("\xA5\x05", 2);
                }
            });
        }
    }

    QTcpServer server_;
    int refusals_;
};

struct Case {
    const char* name;
    int refusals;
};

class TurnedAwayAMoment : public ::testing::TestWithParam<Case> {};

// Half the request is written while the line connects, half once it is up;
// the refused connections lose none of it and the taken one gets it once.
TEST_P(TurnedAwayAMoment, SendsTheRequestOnceToTheConnectionTaken) {
    BusyThenFreeServer server(GetParam().refusals);
    OpenedLine opened = open_line(server.url(), [] {});
    ASSERT_TRUE(opened.line);
    SerialLine& line = *opened.line;
    EXPECT_TRUE(line.put_byte(0xA5));
    EXPECT_TRUE(line.put_byte(0x01));
    ASSERT_TRUE(wait_until([&] { return !line.opening() || line.lost(); }, 5000));
    EXPECT_TRUE(line.put_byte(0x00));
    EXPECT_TRUE(line.put_byte(0xFF));
    ASSERT_TRUE(wait_until([&] { return line.bytes_available() >= 2 || line.lost(); }, 5000));
    EXPECT_FALSE(line.lost()) << line.fault().detail.toStdString();
    EXPECT_EQ(server.refused, GetParam().refusals);
    EXPECT_EQ(server.taken, QByteArray("\xA5\x01\x00\xFF", 4));
    // The device's bytes alone: nothing of the refusals' words.
    EXPECT_EQ(line.get_byte(), 0xA5);
    EXPECT_EQ(line.get_byte(), 0x05);
    EXPECT_EQ(line.get_byte(), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnedAwayAMoment,
                         ::testing::Values(Case{"Free", 0}, Case{"OnceBusy", 1},
                                           Case{"ThriceBusy", 3}),
                         [](const auto& c) { return std::string(c.param.name); });

// A server that stays busy is in use, said with its words, within the time a
// connection may take.
TEST(NetworkLine, AServerThatStaysBusyIsInUse) {
    BusyThenFreeServer server(1000);
    OpenedLine opened = open_line(server.url(), [] {});
    ASSERT_TRUE(opened.line);
    ASSERT_TRUE(wait_until([&] { return opened.line->lost(); }, 5000));
    EXPECT_EQ(opened.line->fault().kind, LineFault::Kind::InUse);
    EXPECT_EQ(opened.line->fault().detail, QStringLiteral("Port already in use"));
    EXPECT_GT(server.refused, 1);
}

}  // namespace
