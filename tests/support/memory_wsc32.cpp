/*
 * Plays the serial layer on MemoryDevice objects: SioReset opens a port, SioPutc moves bytes to
 * from_pc or held, SioGetc takes them from to_pc, and SioDone closes the port. Calls that need an
 * open port look it up first and return WSC_IE_NOPEN without one. Tests share the devices and
 * change their flags between calls, so the state is read afresh each time.
 */
#include "support/memory_wsc32.h"

namespace {

// The receiver asks for the queue and takes every byte through these, so
// the lookup is kept small enough to inline into them.
inline MemoryDevice* find_open(const std::vector<std::shared_ptr<MemoryDevice>>& ports, int port) {
    // The cast turns a negative port into a huge number (-1 becomes 4294967295 with 32 bits), so
    // one comparison rejects both ends of the range.
    if (static_cast<unsigned>(port) >= ports.size()) return nullptr;
    MemoryDevice* d = ports[static_cast<std::size_t>(port)].get();
    return d && d->is_open ? d : nullptr;
}

}  // namespace

MemoryDevice* MemoryWsc32::device(int port) const {
    if (port < 0 || port >= static_cast<int>(ports.size())) return nullptr;
    return ports[static_cast<size_t>(port)].get();
}

MemoryDevice* MemoryWsc32::open_device(int port) const {
    MemoryDevice* d = device(port);
    return d && d->is_open ? d : nullptr;
}

int MemoryWsc32::SioReset(int port, int, int) {
    MemoryDevice* d = device(port);
    if (!d) return WSC_IE_BADID;
    if (d->in_use) return WSC_IE_BUSY;
    if (d->opens_left == 0 || !d->present) return WSC_IE_OPEN;
    // Counts successful openings, after the refusals above: with opens_left at 1 this opening
    // succeeds and leaves 0, and the next returns WSC_IE_OPEN. A negative value stays as it is and
    // sets no limit.
    if (d->opens_left > 0) --d->opens_left;
    d->is_open = true;
    d->lost = false;
    d->connecting = d->connects;
    d->held.clear();
    d->line_event = line_event_;
    ++d->resets;
    return WSC_OK;
}

int MemoryWsc32::SioFlow(int port, int) {
    MemoryDevice* d = open_device(port);
    if (!d) return WSC_IE_NOPEN;
    return d->flow_fails ? WSC_IE_HARDWARE : WSC_OK;
}

int MemoryWsc32::SioBaud(int port, int) {
    return open_device(port) ? WSC_OK : WSC_IE_NOPEN;
}

int MemoryWsc32::SioParms(int port, int, int, int) {
    return open_device(port) ? WSC_OK : WSC_IE_NOPEN;
}

int MemoryWsc32::SioRxQue(int port) {
    MemoryDevice* d = find_open(ports, port);
    if (!d) return WSC_IE_NOPEN;
    return d->lost ? WSC_IE_HARDWARE : static_cast<int>(d->to_pc.size());
}

int MemoryWsc32::SioGetc(int port) {
    MemoryDevice* d = find_open(ports, port);
    if (!d) return WSC_IE_NOPEN;
    if (d->lost) return WSC_IE_HARDWARE;
    if (d->to_pc.empty()) return WSC_NO_DATA;
    const int byte = d->to_pc.front();
    d->to_pc.pop_front();
    return byte;
}

int MemoryWsc32::SioPutc(int port, int byte) {
    MemoryDevice* d = open_device(port);
    if (!d) return WSC_IE_NOPEN;
    if (d->lost) return WSC_IE_HARDWARE;
    const auto b = static_cast<std::uint8_t>(byte);
    // Until come_up() the bytes wait in held, so on_byte does not see them yet, though the caller
    // already gets WSC_OK.
    if (d->connecting) {
        d->held.push_back(b);
        return WSC_OK;
    }
    d->from_pc.push_back(b);
    if (d->on_byte) d->on_byte(b);
    return WSC_OK;
}

int MemoryWsc32::SioDone(int port) {
    MemoryDevice* d = open_device(port);
    if (!d) return WSC_IE_NOPEN;
    // to_pc is left alone, so unread bytes are still there after the next opening.
    d->is_open = false;
    d->lost = false;
    return WSC_OK;
}

std::vector<PortInfo> MemoryWsc32::list_ports() {
    std::vector<PortInfo> out;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (!ports[i] || !ports[i]->present) continue;
        out.push_back(ports[i]->info);
        // The place in the list overrides whatever number the test put in info, so it matches what
        // SioReset expects.
        out.back().port = static_cast<int>(i);
    }
    return out;
}

bool MemoryWsc32::line_opening(int port) const {
    const MemoryDevice* d = open_device(port);
    return d && d->connecting;
}

LineFault MemoryWsc32::line_fault(int port) const {
    const MemoryDevice* d = device(port);
    return d && (d->connecting || d->lost) ? d->fault : LineFault{};
}

QString MemoryWsc32::port_path(int port) const {
    const MemoryDevice* d = device(port);
    return d ? d->info.path : QString();
}

int MemoryWsc32::port_number(const QString& path) {
    // Empty places are skipped, but an unplugged port is still found by its path, although
    // list_ports() leaves it out.
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i] && ports[i]->info.path == path) return static_cast<int>(i);
    return -1;
}
