#include "link/network_line.h"

#include "link/network_address.h"
#include "link/telnet_codec.h"

#include <QTcpSocket>

#include <deque>
#include <optional>
#include <vector>

namespace {

// What a server sends before it turns a client away ("Port already in use")
// is kept to this length, to say why.
constexpr qsizetype kGreetingBytes = 120;
// Bytes sent before the line is up wait up to the size of a transmit queue.
constexpr std::size_t kPendingBytes = 4096;

class NetworkLine : public SerialLine {
  public:
    NetworkLine(const NetworkAddress& address, std::function<void()> event)
        : telnet_(address.kind == NetworkAddress::Kind::Rfc2217), event_(std::move(event)) {
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { connected(); });
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { read(); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_,
                         [this](QAbstractSocket::SocketError e) { failed(e); });
        socket_.connectToHost(address.host, address.port);
    }
    ~NetworkLine() override {
        QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
        socket_.abort();
    }
    NetworkLine(const NetworkLine&) = delete;
    NetworkLine& operator=(const NetworkLine&) = delete;

    // The server's own port settings hold on a raw port; over Telnet the codec
    // asks for the controller's as soon as the server takes the option.
    bool set_no_flow_control() override { return true; }
    bool set_38400_baud() override { return true; }
    bool set_8n1() override { return true; }

    qint64 bytes_available() override {
        return fault_ ? -1 : static_cast<qint64>(received_.size());
    }
    bool lost() const override { return static_cast<bool>(fault_); }
    bool opening() const override { return !fault_ && !up_; }
    LineFault fault() const override {
        if (fault_) return *fault_;
        if (!opening()) return {};
        // What it would be if given up now.
        LineFault f;
        f.kind = socket_.state() == QAbstractSocket::ConnectedState ? LineFault::Kind::NoNegotiation
                                                                    : LineFault::Kind::TimedOut;
        return f;
    }

    int get_byte() override {
        if (fault_ || received_.empty()) return -1;
        const std::uint8_t c = received_.front();
        received_.pop_front();
        return c;
    }

    bool put_byte(unsigned char byte) override {
        if (fault_) return false;
        if (!up_) {
            if (pending_.size() >= kPendingBytes) return false;
            pending_.push_back(byte);
            return true;
        }
        write({&byte, 1});
        return true;
    }

  private:
    void connected() {
        if (!telnet_) {
            now_up();
            return;
        }
        const std::vector<std::uint8_t> start = codec_.start();
        send_raw(start);
    }

    void now_up() {
        up_ = true;
        std::vector<std::uint8_t> waiting;
        waiting.swap(pending_);
        write(waiting);
    }

    void read() {
        const QByteArray in = socket_.readAll();
        if (greeting_.size() < kGreetingBytes)
            greeting_ += in.left(kGreetingBytes - greeting_.size());
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(in.data()),
                                                  static_cast<std::size_t>(in.size()));
        if (!telnet_) {
            received_.insert(received_.end(), bytes.begin(), bytes.end());
        } else {
            std::vector<std::uint8_t> data;
            std::vector<std::uint8_t> reply;
            codec_.take(bytes, data, reply);
            received_.insert(received_.end(), data.begin(), data.end());
            if (!reply.empty()) send_raw(reply);
            if (codec_.refusal() != TelnetRefusal::None) {
                LineFault f;
                f.kind = LineFault::Kind::Negotiation;
                f.refusal = codec_.refusal();
                if (const auto s = codec_.refused_setting()) f.setting = *s;
                lose(f);
                return;
            }
            if (!up_ && codec_.ready()) now_up();
        }
        if (!in.isEmpty()) event_();
    }

    void failed(QAbstractSocket::SocketError e) {
        if (fault_) return;
        // What came just before the end may say why (a server turning us away).
        if (socket_.bytesAvailable() > 0) read();
        if (fault_) return;
        LineFault f;
        f.detail = socket_.errorString();
        switch (e) {
            case QAbstractSocket::ConnectionRefusedError:
                f.kind = LineFault::Kind::Refused;
                break;
            case QAbstractSocket::HostNotFoundError:
                f.kind = LineFault::Kind::NoSuchHost;
                break;
            case QAbstractSocket::RemoteHostClosedError:
                f.kind = LineFault::Kind::Closed;
                f.detail = server_text();
                if (f.detail.contains(QStringLiteral("in use"), Qt::CaseInsensitive))
                    f.kind = LineFault::Kind::InUse;
                break;
            default:
                f.kind = LineFault::Kind::Unreachable;
                break;
        }
        lose(f);
    }

    // The server's words before it closed: printable text, nothing of the device's.
    QString server_text() const {
        QByteArray text = greeting_;
        if (telnet_) {
            // Its own option talk comes first over Telnet.
            TelnetCodec codec;
            std::vector<std::uint8_t> data;
            std::vector<std::uint8_t> reply;
            codec.take({reinterpret_cast<const std::uint8_t*>(text.data()),
                        static_cast<std::size_t>(text.size())},
                       data, reply);
            text = QByteArray(reinterpret_cast<const char*>(data.data()),
                              static_cast<qsizetype>(data.size()));
        }
        text = text.trimmed();
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                return {};
        return QString::fromLatin1(text);
    }

    void lose(const LineFault& f) {
        fault_ = f;
        received_.clear();
        pending_.clear();
        QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
        socket_.abort();
        // Told from the event loop: whoever hears it may release the line.
        QMetaObject::invokeMethod(&socket_, event_, Qt::QueuedConnection);
    }

    void write(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        if (!telnet_) {
            send_raw(bytes);
            return;
        }
        std::vector<std::uint8_t> out;
        codec_.put(bytes, out);
        send_raw(out);
    }

    void send_raw(std::span<const std::uint8_t> bytes) {
        socket_.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size()));
    }

    const bool telnet_;
    std::function<void()> event_;
    TelnetCodec codec_;
    bool up_ = false;
    std::optional<LineFault> fault_;
    std::deque<std::uint8_t> received_;
    std::vector<std::uint8_t> pending_;
    QByteArray greeting_;
    QTcpSocket socket_;
};

}  // namespace

OpenedLine open_network_line(const QString& name, std::function<void()> event) {
    OpenedLine opened;
    if (const auto address = network_address(name))
        opened.line = std::make_unique<NetworkLine>(*address, std::move(event));
    return opened;
}

OpenedLine open_line(const QString& path, std::function<void()> event) {
    return is_network_name(path) ? open_network_line(path, std::move(event))
                                 : open_serial_line(path, std::move(event));
}
