#pragma once
// What the serial layer does differently per system (serial_platform_unix.cpp,
// serial_platform_win.cpp). Windows numbers its ports itself: port n is
// COMn+1. Elsewhere the port table numbers them.

#include <QString>

class QSerialPort;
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
// After a read error: whether the device went away (not just a bad byte).
bool line_hung_up(QSerialPort& serial);

}  // namespace serial_platform
