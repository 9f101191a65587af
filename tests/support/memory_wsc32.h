#pragma once
// The in-memory serial device for tests: ports whose controller side a test
// or the controller model writes, and whose PC side the program reads.

#include "link/wsc32.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// One in-memory line end: what the controller side sends waits in to_pc;
// what the program writes is kept in from_pc and handed to on_byte.
struct MemoryDevice {
    PortInfo info;  // path, description, maker, serial number as listed
    std::deque<std::uint8_t> to_pc;
    std::vector<std::uint8_t> from_pc;
    std::function<void(std::uint8_t)> on_byte;
    int opens_left = -1;      // successful SioReset calls still allowed; -1 for no limit
    bool flow_fails = false;  // SioFlow reports failure
    bool in_use = false;      // another program has the device: opening fails as busy
    bool is_open = false;
    int resets = 0;
    // Unplugged: opening fails, and a port left open reports a hardware error
    // until it is released.
    bool present = true;
    bool lost = false;
    // The layer's line event, as a serial port raises it; set on opening.
    std::weak_ptr<std::function<void()>> line_event;
    // As a network line: every opening connects until come_up(), holding what
    // is sent meanwhile; `fault` is what the line tells while it connects.
    bool connects = false;
    bool connecting = false;
    std::vector<std::uint8_t> held;
    LineFault fault;

    void come_up() {
        connecting = false;
        std::vector<std::uint8_t> bytes;
        bytes.swap(held);
        for (const std::uint8_t b : bytes) {
            from_pc.push_back(b);
            if (on_byte) on_byte(b);
        }
    }

    void unplug() {
        present = false;
        lost = is_open;
        to_pc.clear();
        if (lost) raise_line_event();
    }
    void replug() { present = true; }

    void send_to_pc(const std::vector<std::uint8_t>& bytes) {
        to_pc.insert(to_pc.end(), bytes.begin(), bytes.end());
        if (is_open && !bytes.empty()) raise_line_event();
    }

  private:
    void raise_line_event() const {
        if (const auto handler = line_event.lock(); handler && *handler) (*handler)();
    }
};

// Ports are numbered by their place in the list; an empty place does not open.
class MemoryWsc32 : public Wsc32 {
  public:
    std::vector<std::shared_ptr<MemoryDevice>> ports;

    std::shared_ptr<MemoryDevice> add_port() {
        ports.push_back(std::make_shared<MemoryDevice>());
        ports.back()->info.path = QStringLiteral("memory/%1").arg(ports.size() - 1);
        return ports.back();
    }
    void add_missing_port() { ports.push_back(nullptr); }

    int SioReset(int port, int rx_queue, int tx_queue) override;
    int SioFlow(int port, int code) override;
    int SioBaud(int port, int code) override;
    int SioParms(int port, int parity, int stop_bits, int word_length) override;
    int SioRxQue(int port) override;
    int SioGetc(int port) override;
    int SioPutc(int port, int byte) override;
    int SioDone(int port) override;
    std::vector<PortInfo> list_ports() override;
    void rescan_ports() override {}
    QString port_path(int port) const override;
    int port_number(const QString& path) override;
    void on_line_event(std::function<void()> handler) override {
        *line_event_ = std::move(handler);
    }
    bool line_opening(int port) const override;
    LineFault line_fault(int port) const override;

  private:
    std::shared_ptr<std::function<void()>> line_event_ = std::make_shared<std::function<void()>>();
    MemoryDevice* device(int port) const;
    MemoryDevice* open_device(int port) const;
};
