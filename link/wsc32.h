#pragma once
// The serial communications layer: the eight calls the program makes, with
// the arguments and results of the library it stands in for. Nothing above
// this layer knows how a port is reached.

#include "link/line_fault.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Results of the calls; negative is failure.
enum Wsc32Result : int {
    WSC_OK = 0,
    WSC_IE_BADID = -1,  // no such port
    WSC_IE_OPEN = -2,   // port cannot be opened
    WSC_IE_NOPEN = -3,  // port is not open
    WSC_IE_HARDWARE = -4,
    WSC_IE_BUSY = -5,  // beyond the library: another program has the device
    WSC_NO_DATA = -100,
};

// Codes the program passes.
constexpr int WSC_RxQueueSize = 1024;
constexpr int WSC_TxQueueSize = 1024;
constexpr int WSC_FlowNone = 78;  // 'N'
constexpr int WSC_Baud38400 = 7;
constexpr int WSC_NoParity = 0;
constexpr int WSC_OneStopBit = 0;
constexpr int WSC_WordLength8 = 8;

// A serial port by name. The number is the port's place in the layer's
// numbering (0 is COM1); description, maker and serial number are empty where
// the system does not know them.
struct PortInfo {
    int port = -1;
    QString path;
    QString description;
    QString manufacturer;
    QString serial_number;
};

class Wsc32 {
  public:
    virtual ~Wsc32() = default;
    virtual int SioReset(int port, int rx_queue, int tx_queue) = 0;
    virtual int SioFlow(int port, int code) = 0;
    virtual int SioBaud(int port, int code) = 0;
    virtual int SioParms(int port, int parity, int stop_bits, int word_length) = 0;
    virtual int SioRxQue(int port) = 0;
    virtual int SioGetc(int port) = 0;
    virtual int SioPutc(int port, int byte) = 0;
    virtual int SioDone(int port) = 0;

    // Beyond the library: the ports by name. The list is read anew on every
    // call; a port that was not in the numbering yet gets the next number.
    virtual std::vector<PortInfo> list_ports() = 0;
    // Reads the numbering anew, for a search from the first port.
    virtual void rescan_ports() = 0;
    // The device path of a port number; empty past the end of the table.
    virtual QString port_path(int port) const = 0;
    // The number of a device path; a path not in the numbering yet gets the
    // next number. -1 when it cannot have one.
    virtual int port_number(const QString& path) = 0;
    // Called from the event loop when bytes arrive on an open port or its
    // device goes away, so that an idle line need not be polled.
    virtual void on_line_event(std::function<void()> handler) = 0;
    // A line through a device server opens at once and connects in the
    // background: true while it does, and it counts as open meanwhile.
    virtual bool line_opening(int /*port*/) const { return false; }
    // Why the port's last line was lost or would not open, as far as its kind
    // can tell; kept after the port is released, until it opens again.
    virtual LineFault line_fault(int /*port*/) const { return {}; }
};

// The port table: port n is the n-th path. ZK3_PORTS (paths and network
// addresses separated by ':') when set, otherwise the serial ports the system
// lists, in natural order; the system lists no network address.
// On Windows port n is COMn+1 and the table is not used.
QStringList port_table();
bool natural_less(const QString& a, const QString& b);
// The ports as the system lists them now (ZK3_PORTS when set), in table order.
std::vector<PortInfo> system_ports();

// The backend for real devices (serial ports and pseudo-terminals), on the
// port table, or on the devices given and no other (on Windows too).
std::unique_ptr<Wsc32> make_serial_wsc32();
std::unique_ptr<Wsc32> make_serial_wsc32(const QStringList& only);
