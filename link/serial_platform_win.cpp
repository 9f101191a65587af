#include "link/serial_platform.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace serial_platform {

bool system_numbers_ports() {
    return true;
}

QString numbered_port_name(int port) {
    return port >= 0 && port <= 255 ? QStringLiteral("COM%1").arg(port + 1) : QString();
}

// COMn is port n-1; other names have no number.
int port_number_of(const QString& name) {
    if (!name.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) return -1;
    bool ok = false;
    const int n = name.mid(3).toInt(&ok);
    return ok && n >= 1 && n <= 256 ? n - 1 : -1;
}

QString listed_port_name(const QSerialPortInfo& info) {
    return port_number_of(info.portName()) >= 0 ? info.portName() : QString();
}

// Windows reports a device that went away as a read error only then.
bool line_hung_up(QSerialPort&) {
    return true;
}

// Windows opens a port for one program only.
DeviceClaim claim_device(const QString&) {
    return {};
}

void release_device(DeviceClaim& claim) {
    claim.handle = -1;
}

bool refused_as_in_use(QSerialPort::SerialPortError error, const QString&) {
    return error == QSerialPort::PermissionError;
}

}  // namespace serial_platform
