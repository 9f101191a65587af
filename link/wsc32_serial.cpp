#include "wsc32.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <map>

bool natural_less(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            const QString na = a.mid(i, ei - i);
            const QString nb = b.mid(j, ej - j);
            // Compare by value: strip leading zeros, then longer is larger.
            QString va = na;
            QString vb = nb;
            while (va.size() > 1 && va[0] == u'0') va.remove(0, 1);
            while (vb.size() > 1 && vb[0] == u'0') vb.remove(0, 1);
            if (va.size() != vb.size()) return va.size() < vb.size();
            if (va != vb) return va < vb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return (a.size() - i) < (b.size() - j);
}

QStringList port_table() {
    const QByteArray env = qgetenv("ZK3_PORTS");
    if (!env.isNull()) return QString::fromLocal8Bit(env).split(u':', Qt::SkipEmptyParts);
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    std::sort(paths.begin(), paths.end(), natural_less);
    return paths;
}

namespace {

class SerialWsc32 : public Wsc32 {
  public:
    SerialWsc32() : table_(port_table()) {}

    int SioReset(int port, int, int) override {
        const QString path = path_of(port);
        if (path.isEmpty()) return WSC_IE_BADID;
        close(port);
        auto serial = std::make_unique<QSerialPort>();
        serial->setPortName(path);
        if (!serial->open(QIODevice::ReadWrite)) return WSC_IE_OPEN;
        ports_[port] = std::move(serial);
        return WSC_OK;
    }

    int SioFlow(int port, int) override {
        QSerialPort* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        return s->setFlowControl(QSerialPort::NoFlowControl) ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioBaud(int port, int) override {
        QSerialPort* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        return s->setBaudRate(QSerialPort::Baud38400) ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioParms(int port, int, int, int) override {
        QSerialPort* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        const bool ok = s->setParity(QSerialPort::NoParity) &&
                        s->setStopBits(QSerialPort::OneStop) && s->setDataBits(QSerialPort::Data8);
        return ok ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioRxQue(int port) override {
        QSerialPort* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        // A device that went away reports nothing until the port is released.
        if (s->error() == QSerialPort::ResourceError) return WSC_IE_HARDWARE;
        return static_cast<int>(std::min<qint64>(s->bytesAvailable(), 1 << 30));
    }

    int SioGetc(int port) override {
        QSerialPort* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        char c = 0;
        if (!s->getChar(&c)) return WSC_NO_DATA;
        return static_cast<unsigned char>(c);
    }

    int SioPutc(int port, int byte) override {
        QSerialPort* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        if (!s->putChar(static_cast<char>(byte))) return WSC_IE_HARDWARE;
        s->flush();
        return WSC_OK;
    }

    int SioDone(int port) override {
        if (!open_port(port)) return WSC_IE_NOPEN;
        close(port);
        return WSC_OK;
    }

  private:
    QString path_of(int port) const {
        if (port < 0 || port > 255) return {};
#ifdef Q_OS_WIN
        return QStringLiteral("COM%1").arg(port + 1);
#else
        return port < table_.size() ? table_[port] : QString();
#endif
    }

    QSerialPort* open_port(int port) const {
        const auto it = ports_.find(port);
        return it == ports_.end() ? nullptr : it->second.get();
    }

    void close(int port) {
        const auto it = ports_.find(port);
        if (it == ports_.end()) return;
        it->second->close();
        ports_.erase(it);
    }

    QStringList table_;
    std::map<int, std::unique_ptr<QSerialPort>> ports_;
};

}  // namespace

std::unique_ptr<Wsc32> make_serial_wsc32() {
    return std::make_unique<SerialWsc32>();
}
