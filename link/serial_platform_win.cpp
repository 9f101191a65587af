/*
 * Translates between port numbers 0 to 255 and the names COM1 to COM256.
 */
#include "link/serial_platform.h"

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
    // "com3" gives 2; "COM", "COM0", "COM257" and "COM3x" give -1, which also keeps such ports out
    // of listed_port_name.
    return ok && n >= 1 && n <= 256 ? n - 1 : -1;
}

QString listed_port_name(const QSerialPortInfo& info) {
    return port_number_of(info.portName()) >= 0 ? info.portName() : QString();
}

}  // namespace serial_platform
