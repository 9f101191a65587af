#pragma once
// What zk3ctl says of the device it was given: the name as given and, where
// it differs, the path that was opened ("zk3link (/dev/zk3link)"). The
// window's "Connection via COM" texts are its own.

#include <QString>

// The path the serial port opens for a name: on Unix a name that does not
// begin with "/", "./" or "../" stands for one in /dev.
QString device_path_tried(const QString& device);
// "zk3link (/dev/zk3link)", or "/dev/ttyUSB0" alone.
QString device_label(const QString& device);

// The device could not be opened: it is missing, or it refused.
QString device_not_opened_text(const QString& device);
QString device_in_use_text(const QString& device);
// The device opened, but nothing answered as a ZK3.
QString no_zk3_on_device_text(const QString& device);
// A port of the search on which no ZK3 answered: "Kein ZK3 an COM2 (/dev/ttyS1)."
QString no_zk3_on_port_text(const QString& port_name);
