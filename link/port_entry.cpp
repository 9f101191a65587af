/*
 * Builds a port's label from its number, path and device details, leaving out a path equal to the
 * COM name and a manufacturer equal to the description.
 */
#include "link/port_entry.h"

#include <QStringList>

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
