/*
 * Carries out the serial calls on real devices: a port number leads to a device path, and the path
 * to an open line. path_of() and number_of() translate through table_, or through the system's own
 * numbering where it has one and no device list was given. SioReset() has to come first, because
 * the other Sio calls look up their line in ports_ and return WSC_IE_NOPEN without one. A closing
 * line leaves its fault in faults_, so line_fault() can still explain the loss afterwards.
 */
#include "link/wsc32.h"

#include "link/network_address.h"
#include "link/serial_line.h"
#include "link/serial_platform.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

// Walks both names in step, taking digit runs as numbers and other characters by code, so ttyS2
// sorts before ttyS10.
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
            // Runs of equal length order as text just as they do as numbers, and without a
            // conversion no run is too long.
            if (va != vb) return va < vb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // A name that begins the other one comes first. COM1 and COM01 both end here with nothing
    // left, so neither is less.
    return (a.size() - i) < (b.size() - j);
}

namespace {

PortInfo info_of(const QSerialPortInfo& info, const QString& path) {
    // The number stays -1 until list_ports() fills it in.
    return {-1, path, info.description(), info.manufacturer(), info.serialNumber()};
}

}  // namespace

std::vector<PortInfo> system_ports() {
    std::vector<PortInfo> out;
    const QList<QSerialPortInfo> listed = QSerialPortInfo::availablePorts();
    const QByteArray env = qgetenv("ZK3_PORTS");
    if (!env.isNull()) {
        for (const QString& path : split_port_list(QString::fromLocal8Bit(env))) {
            // An entry may be a full location or a short port name and keeps its spelling; one the
            // system does not list, such as a network address, still gets a port, without a
            // description.
            const auto known = std::find_if(listed.begin(), listed.end(), [&](const auto& i) {
                return i.systemLocation() == path || i.portName() == path;
            });
            out.push_back(known == listed.end() ? PortInfo{-1, path, {}, {}, {}}
                                                : info_of(*known, path));
        }
        return out;
    }
    for (const QSerialPortInfo& info : listed) {
        const QString name = serial_platform::listed_port_name(info);
        if (!name.isEmpty()) out.push_back(info_of(info, name));
    }
    std::sort(out.begin(), out.end(),
              [](const PortInfo& a, const PortInfo& b) { return natural_less(a.path, b.path); });
    return out;
}

QStringList port_table() {
    QStringList paths;
    for (const PortInfo& p : system_ports()) paths << p.path;
    return paths;
}

namespace {

// Keeps the open lines by port number. A lost line stays in ports_ until SioDone() or the next
// SioReset(), so its failure can be reported for as long as the port is held.
class SerialWsc32 : public Wsc32 {
  public:
    // only: the devices to use and no other; nothing for the port table.
    explicit SerialWsc32(std::optional<QStringList> only)
        : only_(std::move(only)), table_(table()) {}
    // The callback given to open_line() holds this object's address, so it must not be copied.
    SerialWsc32(const SerialWsc32&) = delete;
    SerialWsc32& operator=(const SerialWsc32&) = delete;

    int SioReset(int port, int, int) override {
        const QString path = path_of(port);
        if (path.isEmpty()) return WSC_IE_BADID;
        close(port);
        // This follows close(), which may store the old line's fault; the other way round, that
        // fault would stand against the new line.
        faults_.erase(port);
        // Going through line_event() lets a handler installed after the opening still be called.
        OpenedLine opened = open_line(path, [this] { line_event(); });
        // A connection refused while it was being opened did not open.
        if (opened.line && opened.line->lost()) {
            // The fault is copied out before reset() destroys the line that holds it.
            faults_[port] = opened.line->fault();
            opened.in_use = faults_[port].kind == LineFault::Kind::InUse;
            opened.line.reset();
        }
        if (!opened.line) return opened.in_use ? WSC_IE_BUSY : WSC_IE_OPEN;
        ports_[port] = std::move(opened.line);
        return WSC_OK;
    }

    int SioFlow(int port, int) override {
        SerialLine* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        return s->set_no_flow_control() ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioBaud(int port, int) override {
        SerialLine* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        return s->set_38400_baud() ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioParms(int port, int, int, int) override {
        SerialLine* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        return s->set_8n1() ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioRxQue(int port) override {
        // Looks in ports_ directly, since open_port() hides a lost line: the result must be
        // WSC_IE_HARDWARE, which Uart::uart_lost() tests for, and not WSC_IE_NOPEN.
        const auto it = ports_.find(port);
        if (it == ports_.end()) return WSC_IE_NOPEN;
        const qint64 n = it->second->bytes_available();
        // A device that went away reports nothing until the port is released.
        if (n < 0) return WSC_IE_HARDWARE;
        // The cap keeps a large count within int.
        return static_cast<int>(std::min<qint64>(n, 1 << 30));
    }

    int SioGetc(int port) override {
        SerialLine* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        const int c = s->get_byte();
        // uart_getc() keeps only the low byte, which turns -100 into 156, so the queue has to be
        // asked for its count first.
        return c < 0 ? WSC_NO_DATA : c;
    }

    int SioPutc(int port, int byte) override {
        SerialLine* s = open_port(port);
        if (!s) return WSC_IE_NOPEN;
        return s->put_byte(static_cast<unsigned char>(byte)) ? WSC_OK : WSC_IE_HARDWARE;
    }

    int SioDone(int port) override {
        // Checks ports_ and not open_port(), so that a lost line can be released too.
        if (ports_.find(port) == ports_.end()) return WSC_IE_NOPEN;
        close(port);
        return WSC_OK;
    }

    std::vector<PortInfo> list_ports() override {
        std::vector<PortInfo> listed = system_ports();
        if (only_) {
            std::vector<PortInfo> kept;
            // The given devices keep their order and stay listed while unplugged, then with their
            // path alone.
            for (const QString& path : *only_) {
                const auto it = std::find_if(listed.begin(), listed.end(),
                                             [&path](const PortInfo& p) { return p.path == path; });
                kept.push_back(it != listed.end() ? *it : PortInfo{-1, path, {}, {}, {}});
            }
            listed = std::move(kept);
        }
        for (PortInfo& p : listed) p.port = number_of(p.path);
        return listed;
    }

    // Paths added by number_of() are dropped unless the new table has them. Open lines stay under
    // the number they were opened with.
    void rescan_ports() override { table_ = table(); }

    QString port_path(int port) const override { return path_of(port); }

    int port_number(const QString& path) override { return number_of(path); }

    void on_line_event(std::function<void()> handler) override { line_event_ = std::move(handler); }

    bool line_opening(int port) const override {
        const auto it = ports_.find(port);
        return it != ports_.end() && it->second->opening();
    }

    LineFault line_fault(int port) const override {
        if (const auto it = ports_.find(port); it != ports_.end()) return it->second->fault();
        const auto kept = faults_.find(port);
        return kept == faults_.end() ? LineFault{} : kept->second;
    }

  private:
    void line_event() const {
        if (line_event_) line_event_();
    }

    // Without a table the system's numbering holds.
    QStringList table() const {
        if (only_) return *only_;
        return serial_platform::system_numbers_ports() ? QStringList() : port_table();
    }

    // A given device list is numbered by its own order, even where the system numbers its ports.
    bool numbered_by_system() const { return !only_ && serial_platform::system_numbers_ports(); }

    QString path_of(int port) const {
        if (port < 0 || port > 255) return {};
        if (numbered_by_system()) return serial_platform::numbered_port_name(port);
        return port < table_.size() ? table_[port] : QString();
    }

    int number_of(const QString& path) {
        if (numbered_by_system()) return serial_platform::port_number_of(path);
        qsizetype n = table_.indexOf(path);
        if (n < 0) {
            // With 256 paths the last number is 255, the highest that path_of() accepts, so no
            // further path gets one.
            if (table_.size() > 255) return -1;
            table_ << path;
            n = table_.size() - 1;
        }
        return static_cast<int>(n);
    }

    // Null for a lost line as well as a closed one, so settings and transfers on either return
    // WSC_IE_NOPEN.
    SerialLine* open_port(int port) const {
        const auto it = ports_.find(port);
        if (it == ports_.end() || it->second->lost()) return nullptr;
        return it->second.get();
    }

    void close(int port) {
        const auto it = ports_.find(port);
        if (it == ports_.end()) return;
        // Saved before erase() destroys the line; a line without a fault leaves faults_ as it is.
        if (LineFault fault = it->second->fault()) faults_[port] = std::move(fault);
        ports_.erase(it);
    }

    const std::optional<QStringList> only_;
    QStringList table_;
    std::function<void()> line_event_;  // outlives the ports
    std::map<int, std::unique_ptr<SerialLine>> ports_;
    std::map<int, LineFault> faults_;
};

}  // namespace

std::unique_ptr<Wsc32> make_serial_wsc32() {
    return std::make_unique<SerialWsc32>(std::nullopt);
}

std::unique_ptr<Wsc32> make_serial_wsc32(const QStringList& only) {
    // An empty list still counts as given: list_ports() then returns nothing, whereas std::nullopt
    // selects the port table.
    return std::make_unique<SerialWsc32>(only);
}
