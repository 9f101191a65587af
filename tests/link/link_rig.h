/*
 * Plays bytes into the link from the far side and records what the receiver makes of them. A test
 * queues bytes, calls tick() to let the link work on them, then compares the lines from
 * take_calls() with those it expects. Later members are built from references to earlier ones, so
 * the order of declaration matters. The hooks keep a pointer to the rig, so it must not be copied
 * or moved.
 */
#pragma once
// A port, timers and receiver on the in-memory device, with every hook
// writing one line into a list, so a test compares what happened in order.

#include "link/telegramme.h"
#include "link/timers.h"
#include "link/uart.h"
#include "link/wsc32.h"
#include "support/frames.h"
#include "support/memory_wsc32.h"

#include <cstdint>
#include <string>
#include <vector>

struct LinkRig {
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> dev = sio.add_port();
    Timers timers;
    Uart uart{sio, timers};
    Telegramme tele{uart, timers};
    std::vector<std::string> calls;

    // The hooks go in before the port opens, so nothing received can slip past the list. With open
    // false a test starts on a port not yet opened.
    explicit LinkRig(bool open = true) {
        install_hooks();
        if (open) uart.uart_open(0);
    }

    void install_hooks() {
        auto flag = [this](const char* name) {
            // True records the bare name and false adds a word, as in "busy false".
            return
                [this, name](bool v) { calls.push_back(std::string(name) + (v ? "" : " false")); };
        };
        // The hooks are told apart by position alone: swapping two flags would still compile and
        // only record the wrong names.
        tele.register_tele_hooks(
            flag("nak"), flag("ack"), flag("busy"),
            [this](T_tele_programmversion& r) {
                calls.push_back("version " + r.name.toStdString());
            },
            flag("ready"),
            [this](T_tele_get_konfig_ZK3& r) {
                // Two of the fields stand for the whole block, which keeps the expected line
                // short.
                calls.push_back("konfig " + r.Data[0].toStdString() + ".." +
                                r.Data[95].toStdString());
            },
            [this](T_tele_get_sensorstatus& r) {
                std::string s = "sensor";
                for (const auto& t : r.Data) {
                    // Appending in two steps: GCC 12 at -O3 misreads `" " + string&&` (-Wrestrict).
                    s += ' ';
                    s += t.toStdString();
                }
                calls.push_back(s);
            },
            [this](T_tele_xcode& r) {
                calls.push_back("xcode " + std::to_string(r.telegr_nr) + " " +
                                r.Data[0].toStdString() + " " + r.Data[1].toStdString() + " " +
                                r.Data[2].toStdString());
            },
            [this](T_tele_fehlermeldung r) { calls.push_back("fehler " + std::to_string(r.code)); },
            [this](T_tele_typ17& r) {
                calls.push_back("typ17 " + std::to_string(r.flag) + " " + std::to_string(r.value) +
                                " " + std::to_string(r.count));
            });
    }

    void queue(const Bytes& bytes) { dev->send_to_pc(bytes); }
    // One main tick as far as the link is concerned.
    void tick() {
        // The timers go first, so the receiver sees a time that runs out on this very tick.
        timers.count_down_timers();
        tele.receive_telegrams();
    }
    // The exchange leaves the list empty, so each call returns only what came since the one
    // before.
    std::vector<std::string> take_calls() { return std::exchange(calls, {}); }
};
