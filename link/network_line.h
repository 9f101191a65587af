#pragma once
// A line through a serial device server: a TCP connection to its raw port, or
// to its Telnet port with the COM port option. It opens at once and connects
// in the background, so a dead host never holds up a tick; until it is
// connected (and, over Telnet, the server has agreed to the line's settings)
// it keeps what is sent and has received nothing. A refusal or a dropped
// connection makes it lost, with its fault.

#include "link/serial_line.h"

#include <QString>

#include <functional>

// NAME is a network name (is_network_name); no line when it is no address.
OpenedLine open_network_line(const QString& name, std::function<void()> event);
