#pragma once
// What the window and zk3ctl both say of the line: the figures, a port by
// name, a port that another program holds.

#include "link/konvert.h"
#include "link/link_figures.h"
#include "link/link_session.h"
#include "link/wsc32.h"

#include <QString>

// The status line of the link's figures since the connection.
QString link_status_text(const LinkCounts& counts);
// The port's name for people: COMn, and its device path where it has one; a
// network line's address alone.
QString port_name(const LinkSession& link, std::int32_t port);
// The port once, for a report: its device path where it has one, else COMn.
QString port_short_name(const LinkSession& link, std::int32_t port);
// On the connection lamp: COMn, or a network line's address.
QString port_label(const LinkSession& link, std::int32_t port);
// "COM3  /dev/ttyUSB0  FT232R USB UART, FTDI, Nr. A1B2": what is known of a port.
QString port_entry_text(const PortInfo& port);
// Said for a port that another program has open; port_name as
// LinkSession::port_name gives it.
QString port_in_use_text(const QString& port_name);
// The same for any port: a network line's server serves another client.
QString port_in_use_text(const LinkSession& link, std::int32_t port);
// Why a network line failed or was lost, in words, naming its address; empty
// where its kind tells nothing (a serial device) or the server is in use.
QString line_fault_text(const LinkSession& link, std::int32_t port, const LineFault& fault);

// "--port socket://h: keine Netzwerkadresse (…)." for a name that begins with a
// network scheme but is no whole address; empty for every other name.
QString port_option_refusal(const QString& port);

// The connection sequence's texts. A port chosen by its path is named by it.
// "Connection via COM3 failed!"
QString connection_failed_text(const LinkSession& link, std::int32_t port);
// "ZK3 Connected via COM3"
QString connected_text(const LinkSession& link, std::int32_t port);
// No port of the search found the controller.
QString no_controller_text();
// The chosen port could not be opened.
QString port_not_opened_text();
// "<what><port>: <date>: Uhrzeit = <time>": news of the line on the port in use.
QString port_event_text(const LinkSession& link, const QString& what, const Timestamp& when);
// The line guard's news: "Verbindung unterbrochen: <port>: ..." and
// "Verbindung wiederhergestellt: <port>: ...".
QString line_lost_text(const LinkSession& link, const Timestamp& when);
QString line_back_text(const LinkSession& link, const Timestamp& when);
