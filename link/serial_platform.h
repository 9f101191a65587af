#pragma once
// What the serial layer does differently per system (serial_platform_unix.cpp,
// serial_platform_win.cpp). Windows numbers its ports itself: port n is
// COMn+1. Elsewhere the port table numbers them.

#include <QSerialPort>
#include <QString>

#include <cstdint>

class QSerialPortInfo;

namespace serial_platform {

// True where the system's own port names give the numbers.
bool system_numbers_ports();
// The name of port n in the system's numbering; empty past its end.
QString numbered_port_name(int port);
// The number of a name in the system's numbering; -1 when it has none.
int port_number_of(const QString& name);
// The name by which a listed port is opened; empty for a port the layer
// cannot number.
QString listed_port_name(const QSerialPortInfo& info);

// Unix only, for the Qt Serial Port line; Windows lines are opened and read
// through Win32 (serial_line.h), and Windows opens a port for one program only.

// After a read error: whether the device went away (not just a bad byte).
bool line_hung_up(QSerialPort& serial);
// The device itself held for this program, whatever name it was opened by,
// before the port opens; root is held back too.
struct DeviceClaim {
    std::intptr_t handle = -1;  // kept open while the port is, -1 for none
    bool in_use = false;        // another program holds the device
};
DeviceClaim claim_device(const QString& path);
void release_device(DeviceClaim& claim);
// An opening refused because another program has the device.
bool refused_as_in_use(QSerialPort::SerialPortError error, const QString& path);

}  // namespace serial_platform
