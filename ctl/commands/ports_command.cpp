/*
 * Prints the link's port list and is done in at_once, so no session request is made.
 */
#include "ctl/commands/ports_command.h"

#include "link/network_address.h"
#include "link/wsc32.h"
#include "session/link_texts.h"

std::optional<int> PortsCommand::at_once() {
    for (const PortInfo& port : host_.link().list_ports()) {
        // Entries with a negative number are left out; 0 would still be listed.
        if (port.port < 0) continue;
        // A network port is named by its path, as a name built from the number would not show the
        // address. Other ports get their COM name, with the path beside it.
        if (host_.json())
            host_.emit_json({{QStringLiteral("port"), port.port},
                             {QStringLiteral("name"),
                              is_network_name(port.path) ? port.path : com_name(port.port)},
                             {QStringLiteral("path"), port.path},
                             {QStringLiteral("description"), port.description},
                             {QStringLiteral("manufacturer"), port.manufacturer},
                             {QStringLiteral("serial_number"), port.serial_number},
                             {QStringLiteral("text"), port_entry_text(port)}});
        else
            host_.out(port_entry_text(port));
    }
    // An empty port list also ends with success.
    return ctl_exit::kDone;
}
