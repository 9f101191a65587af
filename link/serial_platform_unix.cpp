/*
 * Serves systems that do not number their serial ports, so the numbering functions give fixed
 * empty answers.
 */
#include "link/serial_platform.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <poll.h>

namespace serial_platform {

bool system_numbers_ports() {
    return false;
}

QString numbered_port_name(int) {
    return {};
}

int port_number_of(const QString&) {
    return -1;
}

QString listed_port_name(const QSerialPortInfo& info) {
    return info.systemLocation();
}

bool line_hung_up(QSerialPort& serial) {
    pollfd pfd{static_cast<int>(serial.handle()), POLLIN, 0};
    // With a timeout of 0 poll only looks and never holds up the caller.
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace serial_platform
