#include "link/serial_platform.h"

#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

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

// The lock file Qt keeps is named after the path, and the exclusive flag of
// a terminal does not hold root back: a lock on the device's own inode does.
DeviceClaim claim_device(const QString& path) {
    DeviceClaim claim;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        claim.in_use = errno == EBUSY;  // another holds it exclusively
        return claim;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        claim.in_use = errno == EWOULDBLOCK;
        ::close(fd);
        return claim;
    }
    claim.handle = fd;
    return claim;
}

void release_device(DeviceClaim& claim) {
    if (claim.handle >= 0) ::close(static_cast<int>(claim.handle));
    claim.handle = -1;
}

// Refused though we may read and write it: its lock file or exclusive flag
// belongs to another.
bool refused_as_in_use(QSerialPort::SerialPortError error, const QString& path) {
    return error == QSerialPort::PermissionError &&
           ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

}  // namespace serial_platform
