#pragma once
// One open serial device, as the serial layer drives it: Qt Serial Port on
// Unix (serial_line_unix.cpp), Win32 itself on Windows (serial_line_win.cpp).
// Wine's serial emulation completes reads only through the event of an
// OVERLAPPED, never through the completion port Qt Serial Port waits on, so
// the Windows line reads with events, as every Windows serial program can.

#include "link/line_fault.h"

#include <QString>

#include <functional>
#include <memory>

class SerialLine {
  public:
    virtual ~SerialLine() = default;

    virtual bool set_no_flow_control() = 0;
    virtual bool set_38400_baud() = 0;
    virtual bool set_8n1() = 0;
    // Bytes received and not yet taken; -1 once the device has gone away.
    virtual qint64 bytes_available() = 0;
    // Since the device went away.
    virtual bool lost() const = 0;
    // The next received byte, or -1 when there is none.
    virtual int get_byte() = 0;
    virtual bool put_byte(unsigned char byte) = 0;
    // A line through a device server connects after it was opened; until
    // then it keeps what is sent and has received nothing.
    virtual bool opening() const { return false; }
    // Why it was lost, or what holds it up while it opens.
    virtual LineFault fault() const { return {}; }
};

// Opens PATH for reading and writing, with what it received before thrown
// away; no line when it cannot be opened, and then whether another program
// has the device. EVENT is called from the event loop when bytes arrive or
// the device goes away.
struct OpenedLine {
    std::unique_ptr<SerialLine> line;
    bool in_use = false;
};
OpenedLine open_serial_line(const QString& path, std::function<void()> event);
// The line of PATH's kind: a network address (network_line.h) or a device.
OpenedLine open_line(const QString& path, std::function<void()> event);
