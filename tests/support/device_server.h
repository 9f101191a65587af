#pragma once
// A real serial device server for the tests: ser2net in the foreground with a
// raw TCP port and an RFC 2217 port on 127.0.0.1, both at ports free when it
// starts, onto one device (a zk3sim's --link path). And a relay between a
// client and such a port that delays the bytes and hands them on in pieces,
// as a slow network does.

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

// A port on 127.0.0.1 that nothing listens on now.
inline quint16 free_tcp_port() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// Whether something listens on 127.0.0.1 at the port, as the kernel lists it
// (a connection to ask would make ser2net open its device).
inline bool listening(quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
    }
    return false;
}

class Ser2net {
  public:
    quint16 raw_port = 0;
    quint16 rfc2217_port = 0;
    QProcess process;

    ~Ser2net() { stop(); }

    // Whether it has the device open: it serves a client, or has not yet let
    // the last one go (it turns the next away until then).
    bool holds_device() const {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(process.processId()));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == device_) return true;
        return false;
    }

    // Empty when it runs; otherwise why not.
    QString start(const QString& device, const QString& config_path) {
        device_ = QFileInfo(device).canonicalFilePath();
        raw_port = free_tcp_port();
        rfc2217_port = free_tcp_port();
        while (rfc2217_port == raw_port) rfc2217_port = free_tcp_port();
        QFile config(config_path);
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + config_path;
        // The RFC 2217 port starts at another speed: only the option sets the controller's.
        config.write(QStringLiteral("%YAML 1.1\n---\n"
                                    "connection: &raw\n"
                                    "    accepter: tcp,127.0.0.1,%1\n"
                                    "    connector: serialdev,%3,38400n81,local\n"
                                    "connection: &rfc2217\n"
                                    "    accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                    "    connector: serialdev,%3,9600e71,local\n")
                         .arg(raw_port)
                         .arg(rfc2217_port)
                         .arg(device)
                         .toUtf8());
        config.close();
        config_ = config_path;
        return run();
    }

    // Starts it again after stop(), on the same ports.
    QString run() {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("ser2net"),
                      {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), config_});
        if (!process.waitForStarted(5000))
            return QStringLiteral("ser2net does not start (tools/install-deps.sh installs it)");
        if (!wait_until([&] {
                return process.state() != QProcess::Running ||
                       (listening(raw_port) && listening(rfc2217_port));
            }))
            return QStringLiteral("ser2net takes no connections");
        if (process.state() != QProcess::Running)
            return QStringLiteral("ser2net ended: ") + QString::fromLocal8Bit(process.readAll());
        return {};
    }

    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    }

  private:
    QString device_;
    QString config_;

  public:
    QString raw_url() const { return QStringLiteral("socket://127.0.0.1:%1").arg(raw_port); }
    QString rfc2217_url() const {
        return QStringLiteral("rfc2217://127.0.0.1:%1").arg(rfc2217_port);
    }
};

// Hands every byte on, in pieces of at most `piece` bytes, the first of each
// burst `delay_ms` late and the next ones `gap_ms` apart.
class SlowRelay {
  public:
    SlowRelay(quint16 target, int delay_ms, int gap_ms, int piece)
        : target_(target), delay_ms_(delay_ms), gap_ms_(gap_ms), piece_(piece) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    quint16 port() const { return server_.serverPort(); }
    // Every connection handed on has closed at both ends; a device server
    // takes the next client only then.
    bool idle() const {
        for (const auto& p : pairs_)
            if (p->client->state() != QAbstractSocket::UnconnectedState ||
                p->server.state() != QAbstractSocket::UnconnectedState)
                return false;
        return true;
    }

  private:
    struct Direction {
        QTcpSocket* from = nullptr;
        QTcpSocket* to = nullptr;
        std::deque<char> waiting;
        bool ended = false;  // its sender closed: the receiver closes once all is handed on
        QTimer timer;
    };
    struct Pair {
        std::unique_ptr<QTcpSocket> client;
        QTcpSocket server;
        Direction up, down;
    };

    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            auto pair = std::make_unique<Pair>();
            pair->client.reset(s);
            s->setParent(nullptr);
            pair->up.from = s;
            pair->up.to = &pair->server;
            pair->down.from = &pair->server;
            pair->down.to = s;
            for (Direction* d : {&pair->up, &pair->down}) wire(*d);
            pair->server.connectToHost(QHostAddress::LocalHost, target_);
            pairs_.push_back(std::move(pair));
        }
    }

    void wire(Direction& d) {
        d.timer.setSingleShot(true);
        QObject::connect(d.from, &QTcpSocket::readyRead, d.from, [this, &d] {
            const QByteArray in = d.from->readAll();
            d.waiting.insert(d.waiting.end(), in.begin(), in.end());
            if (!d.timer.isActive()) d.timer.start(delay_ms_);
        });
        QObject::connect(d.from, &QTcpSocket::disconnected, d.from, [&d] {
            d.ended = true;
            if (d.waiting.empty() && !d.timer.isActive()) d.to->disconnectFromHost();
        });
        QObject::connect(&d.timer, &QTimer::timeout, &d.timer, [this, &d] {
            if (d.to->state() != QAbstractSocket::ConnectedState) {
                d.timer.start(gap_ms_);
                return;
            }
            QByteArray out;
            while (!d.waiting.empty() && out.size() < piece_) {
                out += d.waiting.front();
                d.waiting.pop_front();
            }
            d.to->write(out);
            d.to->flush();
            if (!d.waiting.empty())
                d.timer.start(gap_ms_);
            else if (d.ended)
                d.to->disconnectFromHost();
        });
    }

    QTcpServer server_;
    quint16 target_;
    int delay_ms_, gap_ms_, piece_;
    std::vector<std::unique_ptr<Pair>> pairs_;
};
