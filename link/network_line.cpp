#include "link/network_line.h"

#include "link/connection_sequence.h"
#include "link/monotonic.h"
#include "link/network_address.h"
#include "link/telnet_codec.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace {

// What a server sends before it turns a client away ("Port already in use")
// is kept to this length, to say why.
constexpr qsizetype kGreetingBytes = 120;
// Bytes sent before the line is up wait up to the size of a transmit queue.
constexpr std::size_t kPendingBytes = 4096;
// A device server keeps its device a moment after a client leaves and turns
// the next one away meanwhile. Within the time a connection may take, such a
// refusal is tried again after a pause.
constexpr std::int64_t kAllowanceMs = std::int64_t{ConnectionSequence::kConnectTicks} * kTickMs;
constexpr int kRetryMs = 100;
// A server that has neither refused nor sent the device's bytes this long
// after the connection came up took us; until then what was sent is kept, to
// be sent again after a refusal, and what came is held back, as it may be the
// refusal's words.
constexpr int kSettleMs = 300;

// Whether the byte may be part of a server's words for people.
bool text_byte(std::uint8_t c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n';
}

class NetworkLine : public SerialLine {
  public:
    NetworkLine(const NetworkAddress& address, std::function<void()> event)
        : address_(address),
          telnet_(address.kind == NetworkAddress::Kind::Rfc2217),
          event_(std::move(event)),
          began_(steady_ms()) {
        settle_timer_.setSingleShot(true);
        QObject::connect(&settle_timer_, &QTimer::timeout, &settle_timer_, [this] { settle(); });
        retry_timer_.setSingleShot(true);
        QObject::connect(&retry_timer_, &QTimer::timeout, &retry_timer_, [this] { connect(); });
        connect();
    }
    ~NetworkLine() override {
        settle_timer_.stop();
        retry_timer_.stop();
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
        if (refused_) return *refused_;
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
        if (!settled_) replay_.push_back(byte);
        write({&byte, 1});
        return true;
    }

  private:
    void connect() {
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { connected(); });
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { read(); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_,
                         [this](QAbstractSocket::SocketError e) { failed(e); });
        socket_.connectToHost(address_.host, address_.port);
    }

    // Turned away while the device is still held: the same connection again
    // in a moment, with what was sent on the refused one sent again.
    void reconnect(const LineFault& f) {
        refused_ = f;
        QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
        socket_.abort();
        settle_timer_.stop();
        up_ = false;
        settled_ = false;
        codec_ = TelnetCodec{};
        greeting_.clear();
        held_.clear();
        replay_.insert(replay_.end(), pending_.begin(), pending_.end());
        pending_.swap(replay_);
        replay_.clear();
        retry_timer_.start(kRetryMs);
    }

    // The server took us: what came is the device's, what was sent stays sent.
    void settle() {
        if (settled_) return;
        settled_ = true;
        settle_timer_.stop();
        replay_.clear();
        refused_.reset();
        received_.insert(received_.end(), held_.begin(), held_.end());
        held_.clear();
    }

    void take_data(std::span<const std::uint8_t> data) {
        if (settled_) {
            received_.insert(received_.end(), data.begin(), data.end());
            return;
        }
        held_.insert(held_.end(), data.begin(), data.end());
        if (!std::all_of(data.begin(), data.end(), text_byte)) settle();
    }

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
        replay_ = waiting;
        settle_timer_.start(kSettleMs);
        write(waiting);
    }

    void read() {
        const QByteArray in = socket_.readAll();
        if (greeting_.size() < kGreetingBytes)
            greeting_ += in.left(kGreetingBytes - greeting_.size());
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(in.data()),
                                                  static_cast<std::size_t>(in.size()));
        if (!telnet_) {
            take_data(bytes);
        } else {
            std::vector<std::uint8_t> data;
            std::vector<std::uint8_t> reply;
            codec_.take(bytes, data, reply);
            take_data(data);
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
                if (f.kind == LineFault::Kind::InUse && !settled_ &&
                    steady_ms() - began_ + kRetryMs < kAllowanceMs) {
                    reconnect(f);
                    return;
                }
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
        settle_timer_.stop();
        retry_timer_.stop();
        received_.clear();
        pending_.clear();
        replay_.clear();
        held_.clear();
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

    const NetworkAddress address_;
    const bool telnet_;
    std::function<void()> event_;
    // When the line began to connect: its allowance runs from here.
    const std::int64_t began_;
    TelnetCodec codec_;
    bool up_ = false;
    // The server has taken us (see kSettleMs).
    bool settled_ = false;
    std::optional<LineFault> fault_;
    // The last time the server turned us away, while it is tried again.
    std::optional<LineFault> refused_;
    std::deque<std::uint8_t> received_;
    std::vector<std::uint8_t> pending_;
    // Sent since the connection came up, while it has not settled.
    std::vector<std::uint8_t> replay_;
    // Received while it has not settled.
    std::vector<std::uint8_t> held_;
    QByteArray greeting_;
    QTimer settle_timer_;
    QTimer retry_timer_;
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
