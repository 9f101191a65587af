/*
 * Reads and writes serial lines named as network addresses, and splits port lists that may hold
 * such names. scheme_length() decides for all of them whether a name is a network one.
 * network_address() then checks host and port strictly, while split_port_list() only finds where
 * an entry ends and leaves a malformed one for the later check.
 */
#include "link/network_address.h"

#include <QHostAddress>

#include <array>
#include <utility>

namespace {

// Raw TCP answers to two names; socket:// is written back.
const std::array<std::pair<QStringView, NetworkAddress::Kind>, 3> kSchemes{{
    {u"socket://", NetworkAddress::Kind::Raw},
    {u"tcp://", NetworkAddress::Kind::Raw},
    {u"rfc2217://", NetworkAddress::Kind::Rfc2217},
}};

qsizetype scheme_length(QStringView name) {
    for (const auto& [scheme, kind] : kSchemes)
        if (name.startsWith(scheme, Qt::CaseInsensitive)) return scheme.size();
    return 0;
}

// Where the host:port after a scheme ends: after the port's digits.
qsizetype authority_end(QStringView s, qsizetype from) {
    qsizetype i = from;
    // Colons inside brackets belong to the IPv6 host. Without a closing bracket the rest of the
    // list is taken as one entry.
    if (i < s.size() && s[i] == u'[') {
        const qsizetype close = s.indexOf(u']', i);
        if (close < 0) return s.size();
        i = close + 1;
    } else {
        while (i < s.size() && s[i] != u':') ++i;
    }
    if (i >= s.size() || s[i] != u':') return i;
    const qsizetype colon = i++;
    while (i < s.size() && s[i].isDigit()) ++i;
    // No port at all: the ':' already parts it from the next entry.
    return i == colon + 1 ? colon : i;
}

}  // namespace

bool is_network_name(QStringView name) {
    return scheme_length(name) > 0;
}

std::optional<NetworkAddress> network_address(QStringView name) {
    const qsizetype start = scheme_length(name);
    if (start == 0) return std::nullopt;
    NetworkAddress out;
    for (const auto& [scheme, kind] : kSchemes)
        if (name.startsWith(scheme, Qt::CaseInsensitive)) out.kind = kind;
    const QStringView rest = name.mid(start);
    // The last colon parts host and port, so [::1]:23 splits into [::1] and 23 despite the colons
    // before it.
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon <= 0) return std::nullopt;
    QStringView host = rest.left(colon);
    const QStringView port = rest.mid(colon + 1);
    if (host.startsWith(u'[')) {
        // Also catches a missing port: [::1] alone is cut at its last inner colon, leaving a host
        // of "[:".
        if (!host.endsWith(u']')) return std::nullopt;
        host = host.mid(1, host.size() - 2);
        if (QHostAddress(host.toString()).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    } else if (host.contains(u':') || host.contains(u'/') || host.contains(u'[') ||
               host.contains(u' ')) {
        return std::nullopt;
    }
    // At most five digits keep toInt() from overflowing; 99999 still gets through here and fails
    // the range check below.
    if (host.isEmpty() || port.isEmpty() || port.size() > 5) return std::nullopt;
    for (const QChar c : port)
        if (!c.isDigit()) return std::nullopt;
    const int number = port.toInt();
    if (number < 1 || number > 65535) return std::nullopt;
    out.host = host.toString();
    out.port = static_cast<std::uint16_t>(number);
    return out;
}

QString network_name(const NetworkAddress& address) {
    // A colon in the host can only mean IPv6 here, so the brackets that network_address() took off
    // go back on.
    const QString host = address.host.contains(u':') ? u'[' + address.host + u']' : address.host;
    const QString scheme = address.kind == NetworkAddress::Kind::Rfc2217
                               ? QStringLiteral("rfc2217://")
                               : QStringLiteral("socket://");
    return scheme + host + u':' + QString::number(address.port);
}

QStringList split_port_list(QStringView list) {
    QStringList out;
    qsizetype i = 0;
    while (i < list.size()) {
        const QStringView rest = list.mid(i);
        qsizetype end = i;
        if (const qsizetype scheme = scheme_length(rest)) end = i + authority_end(rest, scheme);
        // Up to the next ':', which after an address is the one behind its port.
        const qsizetype next = list.indexOf(u':', end);
        end = next < 0 ? list.size() : next;
        // Empty entries are dropped, so a doubled, leading or trailing colon does no harm.
        if (end > i) out << list.mid(i, end - i).toString();
        i = end + 1;
    }
    return out;
}
