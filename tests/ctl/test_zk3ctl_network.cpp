// End to end: zk3ctl through a real serial device server (ser2net) onto
// zk3sim, over its raw TCP port and its RFC 2217 port.

#include "support/device_server.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

struct Ran {
    int code = -1;
    QString out;
    QString err;
};

// A configuration whose block holds 0xFF bytes (the flag words) and 0x0D ones
// (two delays), which a telnet line that is not binary would change.
const QByteArray kKonfig =
    "26;0;3;26;0;2;26;0;1;26;192;0;26;128;0;26;64;0;26;48;0;26;32;0;26;16;0;26;12;0;26;8;0;26;4;0;"
    "218;3;0;255;248;50;50;50;50;50;50;50;50;50;50;50;50;255;240;40;40;40;40;40;40;40;40;40;40;40;"
    "40;55;255;248;13;10;5;13;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;10;0\r\n";

class Zk3ctlNetwork : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QProcess sim;
    Ser2net server;

    void SetUp() override {
        sim.start(QStringLiteral(ZK3SIM_PATH),
                  {QStringLiteral("--xcode-interval-ms"), QStringLiteral("0"),
                   QStringLiteral("--link"), path("zk3")});
        ASSERT_TRUE(
            wait_until([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(sim.readLine().startsWith("/dev/"));
        const QString why = server.start(path("zk3"), path("ser2net.yaml"));
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    void TearDown() override {
        server.stop();
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Waits with the event loop running, so a relay in this process goes on.
    static Ran finish(QProcess& p, int deadline_ms = 30000) {
        Ran r;
        if (!wait_until([&] { return p.state() == QProcess::NotRunning; }, deadline_ms)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    static Ran ctl(const QString& port, const QStringList& words, int deadline_ms = 30000) {
        QProcess p;
        p.start(QStringLiteral(ZK3CTL_PATH), QStringList{QStringLiteral("--port"), port} + words);
        return finish(p, deadline_ms);
    }
    QString konfig_file() const {
        const QString file = path("ff.txt");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) f.write(kKonfig);
        return file;
    }
    static QByteArray read_all(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Version, the configuration sent with its check, and read back byte for
    // byte; each command once the server has let the one before go (settled).
    void carries_everything(const QString& port, std::function<bool()> settled = {}) {
        if (!settled) settled = [&] { return !server.holds_device(); };
        auto ctl = [&](const QString& p, const QStringList& words) {
            EXPECT_TRUE(wait_until(settled));
            return Zk3ctlNetwork::ctl(p, words);
        };
        const Ran version = ctl(port, {"version"});
        EXPECT_EQ(version.code, 0) << version.err.toStdString();
        EXPECT_EQ(version.out, "ZK3 V1.07\n");
        EXPECT_EQ(version.err, "");
        const Ran sent = ctl(port, {"send-konfig", konfig_file(), "--verify"});
        EXPECT_EQ(sent.code, 0) << sent.err.toStdString();
        EXPECT_EQ(sent.out, "Konfiguration im ZK3 geprüft: identisch.\n");
        const QString back = path("back.txt");
        QFile::remove(back);
        const Ran read = ctl(port, {"read-konfig", back});
        EXPECT_EQ(read.code, 0) << read.err.toStdString();
        EXPECT_EQ(read_all(back), kKonfig);
    }
};

}  // namespace

TEST_F(Zk3ctlNetwork, RawTcpCarriesEveryCommandAndTheFFBytes) {
    carries_everything(server.raw_url());
    carries_everything(QStringLiteral("tcp://127.0.0.1:%1").arg(server.raw_port));
}

TEST_F(Zk3ctlNetwork, Rfc2217CarriesEveryCommandAndTheFFBytes) {
    carries_everything(server.rfc2217_url());
}

// Every burst 150 ms late and in pieces, the server's option talk split in the
// middle of its commands. (A frame must still come whole within the receiver's
// 500 ms, as it would at 38400 bit/s.)
TEST_F(Zk3ctlNetwork, ASlowNetworkThatSplitsTheBytes) {
    for (const quint16 target : {server.raw_port, server.rfc2217_port}) {
        SlowRelay relay(target, 150, 4, target == server.raw_port ? 3 : 2);
        const QString scheme = target == server.raw_port ? "socket" : "rfc2217";
        SCOPED_TRACE(scheme.toStdString());
        carries_everything(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(relay.port()),
                           [&] { return relay.idle() && !server.holds_device(); });
        EXPECT_TRUE(wait_until([&] { return relay.idle() && !server.holds_device(); }));
    }
}

// Nobody at the port: the search fails at once, status 3, the address named.
TEST_F(Zk3ctlNetwork, ARefusedAddressIsNoPort) {
    const QString port = QStringLiteral("socket://127.0.0.1:%1").arg(free_tcp_port());
    const Ran r = ctl(port, {"version"}, 10000);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "zk3ctl: no_port: " + port +
                         ": Verbindung abgewiesen: an dieser Adresse nimmt niemand an.\n");
    EXPECT_EQ(r.out, "");
}

// A host that never completes the connection (a listening socket whose queue
// is full drops every further one): the connection is given up within the
// port's answer time and 2 s, never waited for.
TEST_F(Zk3ctlNetwork, ADeadHostIsGivenUpInTime) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t size = sizeof at;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    // Fill the queue.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, ntohs(at.sin_port));
        fillers.back()->waitForConnected(200);
    }
    const QString port = QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(at.sin_port));
    QElapsedTimer clock;
    clock.start();
    const Ran r = ctl(port, {"version"}, 10000);
    const qint64 took = clock.elapsed();
    ::close(fd);
    EXPECT_EQ(r.code, 3) << r.err.toStdString();
    EXPECT_EQ(r.err, "zk3ctl: no_port: " + port + ": Keine Verbindung innerhalb von 2 s.\n");
    // 1 s for the answer, 2 s for the connection, and the program's start.
    EXPECT_LT(took, 4500);
}

// The server already serves a client: said as such, status 3.
TEST_F(Zk3ctlNetwork, AServerServingAnotherClientIsInUse) {
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, server.raw_port);
    ASSERT_TRUE(other.waitForConnected(5000));
    const Ran r = ctl(server.raw_url(), {"version"}, 10000);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "zk3ctl: port_in_use: Der Server " + server.raw_url() +
                         " bedient schon einen anderen Client.\n");
}

// One command right after the other, each over the other port: the server
// still holds the device a moment after the last client left and turns the
// next away meanwhile, which is waited out, not taken as in use.
TEST_F(Zk3ctlNetwork, CommandsBackToBackOverBothPorts) {
    for (int i = 0; i < 10; ++i) {
        const QString port = i % 2 == 0 ? server.raw_url() : server.rfc2217_url();
        SCOPED_TRACE(port.toStdString());
        const Ran r = ctl(port, {"version"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "ZK3 V1.07\n");
        EXPECT_EQ(r.err, "");
    }
}

// The server goes away in the middle of a sensor test: the rows written are
// whole and each answers a request, the loss is said, and the run ends with
// status 3 at its end instead of waiting for a server that does not return.
TEST_F(Zk3ctlNetwork, AServerStoppedInASensorTestIsStatusThree) {
    const QString csv = path("sensor.csv");
    QProcess p;
    p.start(QStringLiteral(ZK3CTL_PATH),
            {QStringLiteral("--port"), server.raw_url(), QStringLiteral("sensor-test"),
             QStringLiteral("--csv"), csv, QStringLiteral("--interval"), QStringLiteral("0"),
             QStringLiteral("--duration"), QStringLiteral("6s")});
    ASSERT_TRUE(wait_until(
        [&] { return read_all(csv).count('\n') >= 4 || p.state() == QProcess::NotRunning; }));
    server.stop();
    const Ran r = finish(p, 15000);
    EXPECT_EQ(r.code, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Verbindung unterbrochen: " + server.raw_url()))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("zk3ctl: line_lost: Verbindung unterbrochen: " + server.raw_url()))
        << r.err.toStdString();
    const QByteArray bytes = read_all(csv);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> rows = bytes.left(bytes.size() - 2).split('\n');
    for (const QByteArray& row : rows) EXPECT_EQ(row.count(';'), 20) << row.toStdString();
    // Every row answers one the simulator sent.
    const qsizetype answers = sim.readAllStandardError().count("-> A5 13");
    EXPECT_LE(rows.size() - 1, answers);
    EXPECT_GE(rows.size() - 1, 3);
}

// Without --port the search probes an address of ZK3_PORTS in its place.
TEST_F(Zk3ctlNetwork, TheSearchReachesAnAddressInThePortTable) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString refused = QStringLiteral("socket://127.0.0.1:%1").arg(free_tcp_port());
    env.insert(QStringLiteral("ZK3_PORTS"),
               "/nonexistent/zk3-no-port:" + refused + u':' + server.rfc2217_url());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZK3CTL_PATH), {QStringLiteral("version")});
    const Ran r = finish(p, 15000);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "ZK3 V1.07\n");
    EXPECT_TRUE(r.err.contains(refused + ": Verbindung abgewiesen")) << r.err.toStdString();
}
