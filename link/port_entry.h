#pragma once
// How a serial port is named for people, in the window's list and on the
// command line.

#include "link/wsc32.h"

#include <QString>

// "COM3  /dev/ttyUSB0  FT232R USB UART, FTDI, Nr. A1B2": what is known of a port.
QString port_entry_text(const PortInfo& port);
