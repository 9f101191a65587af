#pragma once
// What the window and zk3ctl both say of the line: the figures, a port by
// name, a port that another program holds.

#include "link/link_figures.h"
#include "link/wsc32.h"

#include <QString>

// The status line of the link's figures since the connection.
QString link_status_text(const LinkCounts& counts);
// "COM3  /dev/ttyUSB0  FT232R USB UART, FTDI, Nr. A1B2": what is known of a port.
QString port_entry_text(const PortInfo& port);
// Said for a port that another program has open; port_name as
// LinkSession::port_name gives it.
QString port_in_use_text(const QString& port_name);
