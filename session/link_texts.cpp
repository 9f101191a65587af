#include "session/link_texts.h"
#include "files/text_file.h"

#include <QStringList>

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

QString port_name(const LinkSession& link, std::int32_t port) {
    const QString com = com_name(port);
    const QString path = link.port_path(port);
    return path.isEmpty() || path == com ? com : com + QStringLiteral(" (") + path + u')';
}

QString port_short_name(const LinkSession& link, std::int32_t port) {
    const QString path = link.port_path(port);
    return path.isEmpty() ? com_name(port) : path;
}

QString port_entry_text(const PortInfo& port) {
    QStringList known;
    for (const QString& s : {port.description, port.manufacturer})
        if (!s.isEmpty() && !known.contains(s)) known << s;
    if (!port.serial_number.isEmpty()) known << QStringLiteral("Nr. ") + port.serial_number;
    QString text = QStringLiteral("COM%1").arg(port.port + 1);
    if (port.path != text) text += QStringLiteral("  ") + port.path;
    if (!known.isEmpty()) text += QStringLiteral("  ") + known.join(QStringLiteral(", "));
    return text;
}

QString port_in_use_text(const QString& port_name) {
    return QStringLiteral("Der Port %1 wird von einem anderen Programm benutzt.").arg(port_name);
}

namespace {

QString connection_port_name(const LinkSession& link, std::int32_t port) {
    return link.connection().only_port() ? port_name(link, port) : com_name(port);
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

QString port_event_text(const LinkSession& link, const QString& what, const Timestamp& when) {
    return stamped(what + port_name(link, link.port_nr()) + QStringLiteral(": "), when);
}

QString line_lost_text(const LinkSession& link, const Timestamp& when) {
    return port_event_text(link, QStringLiteral("Verbindung unterbrochen: "), when);
}

QString line_back_text(const LinkSession& link, const Timestamp& when) {
    return port_event_text(link, QStringLiteral("Verbindung wiederhergestellt: "), when);
}
