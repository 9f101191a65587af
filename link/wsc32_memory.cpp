/*
 * Simulates serial ports in memory, each port number indexing a list of shared devices. Bytes for
 * the program are taken from the front of to_pc, and bytes it sends are appended to from_pc.
 * SioReset must open a device first; until then the other calls answer WSC_IE_NOPEN.
 */
#include "wsc32.h"

namespace {

// The receiver asks for the queue and takes every byte through these, so
// the lookup is kept small enough to inline into them.
inline MemoryDevice* find_open(const std::vector<std::shared_ptr<MemoryDevice>>& ports, int port) {
    // The cast turns a negative port into a huge number, so one comparison covers both ends: -1
    // becomes 4294967295.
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
    // Zero refuses the opening, a positive count is used up by one each time, and a negative one
    // never runs out.
    if (d->opens_left == 0) return WSC_IE_OPEN;
    if (d->opens_left > 0) --d->opens_left;
    d->is_open = true;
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
    return d ? static_cast<int>(d->to_pc.size()) : WSC_IE_NOPEN;
}

int MemoryWsc32::SioGetc(int port) {
    MemoryDevice* d = find_open(ports, port);
    if (!d) return WSC_IE_NOPEN;
    if (d->to_pc.empty()) return WSC_NO_DATA;
    const int byte = d->to_pc.front();
    d->to_pc.pop_front();
    return byte;
}

int MemoryWsc32::SioPutc(int port, int byte) {
    MemoryDevice* d = open_device(port);
    if (!d) return WSC_IE_NOPEN;
    const auto b = static_cast<std::uint8_t>(byte);
    d->from_pc.push_back(b);
    // Runs after the byte is stored, so the handler already finds it in from_pc.
    if (d->on_byte) d->on_byte(b);
    return WSC_OK;
}

int MemoryWsc32::SioDone(int port) {
    MemoryDevice* d = open_device(port);
    if (!d) return WSC_IE_NOPEN;
    // Both queues stay as they are, and SioReset does not empty them either.
    d->is_open = false;
    return WSC_OK;
}
