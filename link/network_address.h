#pragma once
// A line named by a network address instead of a device: a serial device
// server's raw TCP port (socket://HOST:PORT, tcp://HOST:PORT) or its Telnet
// port with the COM port option (rfc2217://HOST:PORT). An IPv6 host stands in
// brackets.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

struct NetworkAddress {
    enum class Kind { Raw, Rfc2217 };
    Kind kind = Kind::Raw;
    QString host;  // without brackets
    std::uint16_t port = 0;
};

// Whether NAME begins with one of the schemes; it may still be no address.
bool is_network_name(QStringView name);
// The address NAME gives; none when it is not a whole and valid one.
std::optional<NetworkAddress> network_address(QStringView name);
// The name of an address as the tool writes it: scheme://host:port.
QString network_name(const NetworkAddress& address);
// A list of ports separated by ':', as ZK3_PORTS gives it: an entry that begins
// with a scheme runs to the end of its port number.
QStringList split_port_list(QStringView list);
