#pragma once
// A link session on the in-memory device, with every hook writing one line
// into a list, so a test compares what happened in order.

#include "link/link_session.h"
#include "support/frames.h"
#include "support/link_peer.h"
#include "support/memory_wsc32.h"

#include <cstdint>
#include <string>
#include <vector>

// A link session on one in-memory port, ticked by hand.
struct MemoryLink {
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> dev = sio.add_port();
    LinkSession link{sio};
    Timers& timers = LinkSessionTestPeer(link).timers();
    Uart& uart = LinkSessionTestPeer(link).uart();
    Telegramme& tele = LinkSessionTestPeer(link).tele();

    void queue(const Bytes& bytes) { dev->send_to_pc(bytes); }
    // One main tick as far as the link is concerned.
    void tick() { link.receive(); }
};

struct LinkRig : MemoryLink {
    std::vector<std::string> calls;

    explicit LinkRig(bool open = true) {
        link.install_hooks(recording_hooks());
        if (open) uart.uart_open(0);
    }

    // Every hook writes its line into calls.
    TeleHooks recording_hooks() {
        auto flag = [this](const char* name) {
            return
                [this, name](bool v) { calls.push_back(std::string(name) + (v ? "" : " false")); };
        };
        return {
            .hook_nak = flag("nak"),
            .hook_ack = flag("ack"),
            .hook_busy = flag("busy"),
            .hook_programmversion =
                [this](T_tele_programmversion& r) {
                    calls.push_back("version " + r.name.toStdString());
                },
            .hook_send_ready = flag("ready"),
            .hook_send_konfig =
                [this](T_tele_get_konfig_ZK3& r) {
                    calls.push_back("konfig " + std::to_string(r.Data[0]) + ".." +
                                    std::to_string(r.Data[95]));
                },
            .hook_send_sensorstatus =
                [this](T_tele_get_sensorstatus& r) {
                    std::string s = "sensor";
                    for (const auto t : r.Data) {
                        // Appending in two steps: GCC 12 at -O3 misreads `" " + string&&`
                        // (-Wrestrict).
                        s += ' ';
                        s += std::to_string(t);
                    }
                    calls.push_back(s);
                },
            .hook_xcode =
                [this](T_tele_xcode& r) {
                    calls.push_back("xcode " + std::to_string(r.telegr_nr) + " " +
                                    std::to_string(r.Data[0]) + " " + std::to_string(r.Data[1]) +
                                    " " + std::to_string(r.Data[2]));
                },
            .hook_fehlermeldung =
                [this](T_tele_fehlermeldung r) {
                    calls.push_back("fehler " + std::to_string(r.code));
                },
            .hook_typ17 =
                [this](T_tele_typ17& r) {
                    calls.push_back("typ17 " + std::to_string(r.flag) + " " +
                                    std::to_string(r.value) + " " + std::to_string(r.count));
                },
        };
    }

    std::vector<std::string> take_calls() { return std::exchange(calls, {}); }
};
