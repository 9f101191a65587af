#pragma once
// Telegram layer: the receiver that finds the controller's frames in the
// byte stream, the decoders and their records, and the table of hooks that
// the window installs. Framing and sending live in frame.h.

#include "link/frame.h"
#include "link/frame_observer.h"
#include "link/timers.h"
#include "link/uart.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// --- Records, one per received type, overwritten by every telegram of it ---

struct T_tele_flag {  // types 1, 2, 3, 4 and 16
    bool empfangen = false;
};

struct T_tele_programmversion {  // type 5
    QString name;
    bool empfangen = false;
};

struct T_tele_fehlermeldung {  // type 6
    std::uint8_t code = 0;
    bool empfangen = false;
};

struct T_tele_typ0_status {  // type 0, subtype 0
    std::array<std::uint16_t, 3> words{};
    bool flag_bit8 = false;
    bool flag_bit7 = false;
    bool empfangen = false;
};

struct T_tele_typ0_daten {  // type 0, subtype 2
    std::array<std::uint8_t, 32> bytes{};
    bool empfangen = false;
};

struct T_tele_dword {  // type 7
    std::uint32_t value = 0;
    bool empfangen = false;
};

struct T_tele_word {  // type 8
    std::uint16_t value = 0;
    bool empfangen = false;
};

template <std::size_t N>
struct T_tele_bytes {  // types 9, 10, 11, 13, 14, 15
    std::array<std::uint8_t, N> bytes{};
    bool empfangen = false;
};

struct T_tele_xcode {  // type 12
    std::uint8_t trx_nr = 0;
    std::uint8_t telegr_nr = 0;
    std::array<std::uint8_t, 3> Data{};  // payload bytes 1 to 3
    std::uint8_t x_befehlscode = 0;
    std::uint8_t ext_x_befehlscode = 0;
    bool extendedX = false;
    bool empfangen = false;
};

struct T_tele_typ17 {
    std::uint8_t flag = 0;    // bit 7 of byte 0
    std::uint8_t value = 0;   // low four bits of byte 1
    std::uint32_t count = 0;  // bytes 2 to 4, lowest first
    bool empfangen = false;
};

struct T_tele_get_konfig_ZK3 {  // type 18
    std::array<std::uint8_t, 96> Data{};
    bool empfangen = false;
};

struct T_tele_get_sensorstatus {  // type 19
    std::array<std::uint8_t, 7> Data{};
    bool empfangen = false;
};

struct TeleRecords {
    T_tele_typ0_status t_tele_typ0_status;
    T_tele_typ0_daten t_tele_typ0_daten;
    T_tele_flag t_tele_nak;
    T_tele_flag t_tele_ack;
    T_tele_flag t_tele_busy;
    T_tele_flag t_tele_typ4;
    T_tele_programmversion t_tele_programmversion;
    T_tele_fehlermeldung t_tele_fehlermeldung;
    T_tele_dword t_tele_typ7;
    T_tele_word t_tele_typ8;
    T_tele_bytes<4> t_tele_typ9;
    T_tele_bytes<4> t_tele_typ10;
    T_tele_bytes<2> t_tele_typ11;
    T_tele_xcode t_tele_xcode;
    T_tele_bytes<6> t_tele_typ13;
    T_tele_bytes<1> t_tele_typ14;
    T_tele_bytes<4> t_tele_typ15;
    T_tele_flag t_tele_send_ready;
    T_tele_typ17 t_tele_typ17;
    T_tele_get_konfig_ZK3 t_tele_get_konfig_ZK3;
    T_tele_get_sensorstatus t_tele_get_sensorstatus;
};

// --- Hooks ---

using hook_flag_t = std::function<void(bool)>;
using hook_programmversion_t = std::function<void(T_tele_programmversion&)>;
using hook_fehlermeldung_t = std::function<void(T_tele_fehlermeldung)>;
using hook_xcode_t = std::function<void(T_tele_xcode&)>;
using hook_typ17_t = std::function<void(T_tele_typ17&)>;
using hook_send_konfig_t = std::function<void(T_tele_get_konfig_ZK3&)>;
using hook_send_sensorstatus_t = std::function<void(T_tele_get_sensorstatus&)>;

// Installed by name; an empty slot drops its telegram after decoding.
struct TeleHooks {
    hook_flag_t hook_nak{};
    hook_flag_t hook_ack{};
    hook_flag_t hook_busy{};
    hook_programmversion_t hook_programmversion{};
    hook_flag_t hook_send_ready{};
    hook_send_konfig_t hook_send_konfig{};
    hook_send_sensorstatus_t hook_send_sensorstatus{};
    hook_xcode_t hook_xcode{};
    hook_fehlermeldung_t hook_fehlermeldung{};
    hook_typ17_t hook_typ17{};
};

// The receiver's state between ticks, for tests and fuzz targets to read.
struct ReceiverState {
    bool rx_searching = false;
    std::uint8_t rx_type = 0;
    std::uint8_t rx_length = 0;
    std::uint16_t rx_remaining = 0;
    std::array<std::uint8_t, 512> rx_buffer{};
    std::uint16_t rx_pos = 0;
    std::uint16_t crc_rx = 0;
};

// The receiver with its decoders. One instance for the whole run.
class Telegramme {
  public:
    // The rest of a frame must follow its header within half a second.
    static constexpr int kFrameTimeoutTicks = ticks_of_ms(500);
    // Bytes taken in one call at most, about twenty times what the line
    // carries in a tick: a flood waits for the next call instead of holding
    // the event loop, so the tick, its timers and the signals still come.
    static constexpr int kMaxBytesPerCall = 4096;

    Telegramme(Uart& uart, Timers& timers);
    // The port's flush points at this instance.
    Telegramme(const Telegramme&) = delete;
    Telegramme& operator=(const Telegramme&) = delete;

    // Sending through the serial port.
    TeleSender sender;

    // Receiving: the frames waiting, up to kMaxBytesPerCall bytes.
    void receive_telegrams();
    void rx_flush();
    void install_hooks(TeleHooks hooks) { hooks_ = std::move(hooks); }
    // The same, in the order of the hook table.
    void register_tele_hooks(hook_flag_t hook_nak, hook_flag_t hook_ack, hook_flag_t hook_busy,
                             hook_programmversion_t hook_programmversion,
                             hook_flag_t hook_send_ready, hook_send_konfig_t hook_send_konfig,
                             hook_send_sensorstatus_t hook_send_sensorstatus,
                             hook_xcode_t hook_xcode, hook_fehlermeldung_t hook_fehlermeldung,
                             hook_typ17_t hook_typ17);

    // Every whole frame sent, every frame received, and every frame or
    // byte the receiver drops, with the reason.
    void observe_frames(FrameObserver observer);

    TeleRecords records;
    const ReceiverState& receiver_state() const { return rx_; }

  private:
    void report(FrameEvent event, std::span<const std::uint8_t> bytes) const;
    void report_frame(FrameEvent event) const;
    void dispatch_telegram();
    void decode_kept(TeleType type);
    // Payload readers: each reads at rx_pos and advances it.
    std::uint8_t read_byte();
    std::uint16_t read_word();
    std::uint32_t read_dword();
    void decode_typ0();
    void decode_programmversion();
    void decode_xcode();
    void decode_typ17();
    void decode_konfig();
    void decode_sensorstatus();
    template <std::size_t N>
    void read_bytes(T_tele_bytes<N>& record);
    static void call_flag(const hook_flag_t& hook, T_tele_flag& record);

    Uart& uart_;
    Timers& timers_;
    TeleHooks hooks_;
    ReceiverState rx_;
    FrameObserver observer_;
    bool frame_pending_ = false;  // a header was taken, its rest is awaited
};

// The payload bytes that the decoder of a type reads: a frame shorter than
// that is dropped. Type 5 reads what it carries; types above 19 read nothing.
int payload_needed(std::uint8_t type, std::uint8_t first_payload_byte);
