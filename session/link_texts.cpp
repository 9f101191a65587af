/*
 * Builds the German and English user texts about the port and the line, from the session's port
 * data, its counters and the faults it is handed. Nothing here changes the session. Most port
 * texts first ask address_of whether the port is a network line, because such a line is named by
 * its address and a local one by its COM name. An empty string means that there is nothing to say,
 * so callers have to test for it.
 */
#include "session/link_texts.h"
#include "files/text_file.h"
#include "link/network_address.h"

#include <QStringList>

// QString::arg replaces the lowest numbered marker left, not the next one in the text. The values
// therefore follow the numbers: discarded_bytes fills %7 and late fills %8, although %8 stands
// first in the sentence.
QString link_status_text(const LinkCounts& c) {
    return QStringLiteral(
               "Anfragen %1 | Antworten %2 | Verworfen: CRC falsch %3, abgebrochen %4, zu kurz %5 "
               "| Ohne Antwort %6 | Verspätet %8 | Bytes übersprungen %7")
        .arg(c.requests)
        .arg(c.answers)
        .arg(c.crc_wrong)
        .arg(c.cut_off)
        .arg(c.too_short)
        .arg(c.unanswered)
        .arg(c.discarded_bytes)
        .arg(c.late);
}

namespace {

// A network line's address; empty for any other port.
QString address_of(const LinkSession& link, std::int32_t port) {
    // The emptiness of the result doubles as the test for a local port in the functions below.
    const QString path = link.port_path(port);
    return is_network_name(path) ? path : QString();
}

// Gives only the middle of a sentence: refusal_text puts "Der Server setzt " before it and the
// full stop after it, so these texts carry neither.
QString setting_text(const TelnetCodec::Setting& s) {
    switch (s.command) {
        case telnet::SET_BAUDRATE:
            return QStringLiteral("die Bitrate nicht auf %1 bit/s, er meldet %2")
                .arg(TelnetCodec::kBaud)
                .arg(s.value);
        case telnet::SET_DATASIZE:
            return QStringLiteral("nicht 8 Datenbits, er meldet %1").arg(s.value);
        case telnet::SET_PARITY:
            return QStringLiteral("nicht „keine Parität“, er meldet %1").arg(s.value);
        case telnet::SET_STOPSIZE:
            return QStringLiteral("nicht 1 Stoppbit, er meldet %1").arg(s.value);
        // Any command other than the four above is worded as flow control, so a further setting
        // needs its own case before this one.
        default:
            return QStringLiteral("nicht „keine Flusskontrolle“, er meldet %1").arg(s.value);
    }
}

QString refusal_text(const LineFault& f) {
    switch (f.refusal) {
        case TelnetRefusal::BinaryFromServer:
            return QStringLiteral("Der Server sendet nicht binär (er lehnt Telnet BINARY ab).");
        case TelnetRefusal::BinaryToServer:
            return QStringLiteral("Der Server nimmt nicht binär an (er lehnt Telnet BINARY ab).");
        case TelnetRefusal::ComPortOption:
            return QStringLiteral(
                "Der Server lehnt die COM-Port-Option (RFC 2217) ab; über socket:// gilt die "
                "Einstellung seines Ports.");
        case TelnetRefusal::Setting:
            return QStringLiteral("Der Server setzt ") + setting_text(f.setting) + u'.';
        // No refusal gives an empty string.
        case TelnetRefusal::None:
            break;
    }
    return {};
}

}  // namespace

// The longest form of the name. A local port shows its path in brackets only where that adds
// something: "COM3 (/dev/ttyUSB0)", but plain "COM3" if the path is empty or is "COM3" itself.
QString port_name(const LinkSession& link, std::int32_t port) {
    if (QString address = address_of(link, port); !address.isEmpty()) return address;
    const QString com = com_name(port);
    const QString path = link.port_path(port);
    return path.isEmpty() || path == com ? com : com + QStringLiteral(" (") + path + u')';
}

// Prefers the bare path, local or network, and falls back on the COM name only when the session
// has no path for the port.
QString port_short_name(const LinkSession& link, std::int32_t port) {
    const QString path = link.port_path(port);
    return path.isEmpty() ? com_name(port) : path;
}

// Empty means no objection. That covers names that are not in network form at all, which are not
// judged here, and network names that network_address can parse.
QString port_option_refusal(const QString& port) {
    if (!is_network_name(port) || network_address(port)) return {};
    return QStringLiteral(
               "--port %1: keine Netzwerkadresse (socket://HOST:PORT, tcp://HOST:PORT oder "
               "rfc2217://HOST:PORT, ein IPv6-Host in eckigen Klammern).")
        .arg(port.left(80));
}

// Unlike port_name, this never shows a local port's path.
QString port_label(const LinkSession& link, std::int32_t port) {
    const QString address = address_of(link, port);
    return address.isEmpty() ? com_name(port) : address;
}

// Composes one line for a port from its name, its path and whatever the system knows of the
// device. Port index 2 with path "/dev/ttyUSB0", description "USB Serial" and serial number 12
// gives "COM3  /dev/ttyUSB0  USB Serial, Nr. 12".
QString port_entry_text(const PortInfo& port) {
    QStringList known;
    // A manufacturer equal to the description is listed once, and empty values leave no stray
    // comma.
    for (const QString& s : {port.description, port.manufacturer})
        if (!s.isEmpty() && !known.contains(s)) known << s;
    if (!port.serial_number.isEmpty()) known << QStringLiteral("Nr. ") + port.serial_number;
    // The index counts from 0, the COM names from 1.
    QString text = QStringLiteral("COM%1").arg(port.port + 1);
    // A network path replaces the COM name; a local path is appended, unless it is the same text.
    if (is_network_name(port.path))
        text = port.path;
    else if (port.path != text)
        text += QStringLiteral("  ") + port.path;
    if (!known.isEmpty()) text += QStringLiteral("  ") + known.join(QStringLiteral(", "));
    return text;
}

QString port_in_use_text(const QString& port_name) {
    return QStringLiteral("Der Port %1 wird von einem anderen Programm benutzt.").arg(port_name);
}

// A busy network line means that the server is serving someone else, not that a local program
// holds the port, hence the separate wording. Local ports go through the overload above with their
// full name.
QString port_in_use_text(const LinkSession& link, std::int32_t port) {
    const QString address = address_of(link, port);
    if (address.isEmpty()) return port_in_use_text(port_name(link, port));
    return QStringLiteral("Der Server %1 bedient schon einen anderen Client.").arg(address);
}

// Explains faults of network lines only; a local port gives an empty string whatever the fault. A
// new Kind needs a case in the switch, or the text would end after the colon.
QString line_fault_text(const LinkSession& link, std::int32_t port, const LineFault& f) {
    const QString address = address_of(link, port);
    if (address.isEmpty()) return {};
    QString why;
    switch (f.kind) {
        case LineFault::Kind::Refused:
            why = QStringLiteral("Verbindung abgewiesen: an dieser Adresse nimmt niemand an.");
            break;
        case LineFault::Kind::NoSuchHost:
            why = QStringLiteral("Den Namen kennt das Netz nicht.");
            break;
        case LineFault::Kind::Unreachable:
            why = QStringLiteral("Netz nicht erreichbar (%1).").arg(f.detail);
            break;
        case LineFault::Kind::Closed:
            why = QStringLiteral("Der Server hat die Verbindung beendet.");
            // The server's own words are added only when it sent some.
            if (!f.detail.isEmpty()) why += QStringLiteral(" Er sagt: „%1“").arg(f.detail);
            break;
        case LineFault::Kind::Negotiation:
            why = refusal_text(f);
            break;
        case LineFault::Kind::TimedOut:
            // The limit is kept in ticks and shown in seconds, so the text follows the constant if
            // that changes.
            why = QStringLiteral("Keine Verbindung innerhalb von %1 s.")
                      .arg(ConnectionSequence::kConnectTicks / kTicksPerSecond);
            break;
        case LineFault::Kind::NoNegotiation:
            why = QStringLiteral(
                "Der Server beantwortet die Einstellungen der COM-Port-Option (RFC 2217) nicht.");
            break;
        // InUse has its own wording in port_in_use_text, and None has nothing to explain.
        case LineFault::Kind::InUse:
        case LineFault::Kind::None:
            return {};
    }
    return address + QStringLiteral(": ") + why;
}

namespace {

// Chooses how much of a local port's name the connection messages show: with its path if
// only_port() holds, otherwise just the COM name. Network lines read the same either way.
QString connection_port_name(const LinkSession& link, std::int32_t port) {
    return link.connection().only_port() ? port_name(link, port) : port_label(link, port);
}

}  // namespace

QString connection_failed_text(const LinkSession& link, std::int32_t port) {
    return QStringLiteral("Connection via ") + connection_port_name(link, port) +
           QStringLiteral(" failed!");
}

QString connected_text(const LinkSession& link, std::int32_t port) {
    return QStringLiteral("ZK3 Connected via ") + connection_port_name(link, port);
}

QString no_controller_text() {
    return QStringLiteral(
        "Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte erneut versuchen.");
}

QString port_not_opened_text() {
    return QStringLiteral(
        "Der Comport konnte nicht geöffnet werden!! Fehler! Das Programm wird beendet");
}

// The text in "what" must bring its own colon and space, since the port name follows it directly.
// The port is the session's current one, read at the time of the call.
QString port_event_text(const LinkSession& link, const QString& what, const Timestamp& when) {
    return stamped(what + port_name(link, link.port_nr()) + QStringLiteral(": "), when);
}

QString line_lost_text(const LinkSession& link, const Timestamp& when) {
    return port_event_text(link, QStringLiteral("Verbindung unterbrochen: "), when);
}

QString line_back_text(const LinkSession& link, const Timestamp& when) {
    return port_event_text(link, QStringLiteral("Verbindung wiederhergestellt: "), when);
}
