/*
 * Builds the German messages about a device or port. On Unix a bare name is first turned into the
 * path that gets tried, and the label shows both whenever they differ, so the reader sees what was
 * really looked up. On Windows the two are the same, so the label is the name alone.
 */
#include "ctl/port_texts.h"

#include "link/network_address.h"

#include <QFileInfo>

QString device_path_tried(const QString& device) {
#ifdef Q_OS_WIN
    return device;
#else
    // Asked first, because a network name without a leading slash would otherwise get "/dev/" put
    // before it.
    if (is_network_name(device)) return device;
    if (device.startsWith(u'/') || device.startsWith(QStringLiteral("./")) ||
        device.startsWith(QStringLiteral("../")))
        return device;
    return QStringLiteral("/dev/") + device;
#endif
}

QString device_label(const QString& device) {
    const QString path = device_path_tried(device);
    return path == device ? device : device + QStringLiteral(" (") + path + u')';
}

QString device_not_opened_text(const QString& device) {
#ifndef Q_OS_WIN
    // A network name has no file to look for, so it gets the general message below.
    if (!is_network_name(device) && !QFileInfo::exists(device_path_tried(device)))
        return QStringLiteral("Das Gerät %1 gibt es nicht.").arg(device_label(device));
#endif
    return QStringLiteral("Das Gerät %1 lässt sich nicht öffnen.").arg(device_label(device));
}

QString device_in_use_text(const QString& device) {
    return QStringLiteral("Das Gerät %1 wird von einem anderen Programm benutzt.")
        .arg(device_label(device));
}

QString no_zk3_on_device_text(const QString& device) {
    return QStringLiteral("Am Gerät %1 hat kein ZK3 geantwortet.").arg(device_label(device));
}

QString no_zk3_on_port_text(const QString& port_name) {
    return QStringLiteral("Kein ZK3 an %1.").arg(port_name);
}
