#include "telegramme.h"

#include <string_view>

namespace {

// The bitwise step, kept as the definition the table is built from.
constexpr std::uint16_t crc16_bitwise(std::uint16_t crc, std::uint8_t byte) {
    for (int i = 0; i < 8; ++i) {
        const bool differ = ((crc >> 15) & 1) != ((byte >> 7) & 1);
        crc = static_cast<std::uint16_t>(differ ? (crc << 1) ^ 0x1021 : crc << 1);
        byte = static_cast<std::uint8_t>(byte << 1);
    }
    return crc;
}

// Eight steps from a register whose high byte is i and low byte 0: the
// high byte of the register and the byte only ever meet through their XOR.
constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) t[i] = crc16_bitwise(static_cast<std::uint16_t>(i << 8), 0);
    return t;
}();

constexpr std::uint16_t crc16_table_step(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
}

constexpr std::uint16_t crc16_check_value() {
    std::uint16_t crc = 0xFFFF;
    for (char c : std::string_view("123456789"))
        crc = crc16_table_step(crc, static_cast<std::uint8_t>(c));
    return crc;
}
static_assert(crc16_check_value() == 0x29B1);

// The decimal texts of 0..255, made once, so a decoder hands out shared
// copies instead of building a string per byte.
const std::array<QString, 256>& decimal_texts() {
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = QString::number(i);
        return t;
    }();
    return texts;
}

}  // namespace

std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte) {
    return crc16_table_step(crc, byte);
}

// --- Sender ---

void TeleSender::send_frame_start(std::uint8_t type, std::uint8_t length) {
    put_(TELE_START_BYTE);  // the start byte is not covered by the CRC
    crc_tx = 0xFFFF;
    send_byte(type);
    send_byte(length);
}

void TeleSender::send_byte(std::uint8_t byte) {
    crc_tx = crc16_update(crc_tx, byte);
    put_(byte);
}

void TeleSender::send_crc() {
    put_(static_cast<std::uint8_t>(crc_tx >> 8));
    put_(static_cast<std::uint8_t>(crc_tx & 0xFF));
}

void TeleSender::send_telegram(std::uint8_t type, std::span<const std::uint8_t> payload) {
    send_frame_start(type, static_cast<std::uint8_t>(payload.size()));
    for (std::uint8_t b : payload) send_byte(b);
    send_crc();
}

void TeleSender::tele_set_konfig_ZK3(const konfig_block_t& block) {
    send_frame_start(TELE_SET_KONFIG_ZK3, static_cast<std::uint8_t>(block.size()));
    for (std::int32_t entry : block) send_byte(static_cast<std::uint8_t>(entry));
    send_crc();
}

std::vector<std::uint8_t> make_frame(std::uint8_t type, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    TeleSender sender([&out](std::uint8_t b) { out.push_back(b); });
    sender.send_telegram(type, payload);
    return out;
}

// --- Receiver ---

Telegramme::Telegramme(Uart& uart, Timers& timers)
    : sender([&uart](std::uint8_t b) { uart.uart_putc(b); }), uart_(uart), timers_(timers) {
    uart_.rx_flush = [this] { rx_flush(); };
}

void Telegramme::register_tele_hooks(
    hook_flag_t hook_nak, hook_flag_t hook_ack, hook_flag_t hook_busy,
    hook_programmversion_t hook_programmversion, hook_flag_t hook_send_ready,
    hook_send_konfig_t hook_send_konfig, hook_send_sensorstatus_t hook_send_sensorstatus,
    hook_xcode_t hook_xcode, hook_fehlermeldung_t hook_fehlermeldung, hook_typ17_t hook_typ17) {
    hooks = TeleHooks{std::move(hook_nak),
                      std::move(hook_ack),
                      std::move(hook_busy),
                      std::move(hook_programmversion),
                      std::move(hook_send_ready),
                      std::move(hook_send_konfig),
                      std::move(hook_send_sensorstatus),
                      std::move(hook_xcode),
                      std::move(hook_fehlermeldung),
                      std::move(hook_typ17)};
}

void Telegramme::rx_flush() {
    while (uart_.uart_rxque() >= 1) uart_.uart_getc();
    rx_searching = true;
}

void Telegramme::receive_telegrams() {
    if (!rx_searching && timers_.timer_telegramm == 0) {
        // The frame came too slowly: drop it with everything queued behind it.
        rx_flush();
        return;
    }
    for (;;) {
        if (rx_searching) {
            // A frame is at least five bytes; shorter stretches stay queued.
            do {
                if (uart_.uart_rxque() < 5) return;
            } while (uart_.uart_getc() != TELE_START_BYTE);
            crc_rx = 0xFFFF;
            timers_.timer_telegramm = 10;
            rx_type = uart_.uart_getc();
            crc_rx = crc16_update(crc_rx, rx_type);
            rx_length = uart_.uart_getc();
            crc_rx = crc16_update(crc_rx, rx_length);
            rx_remaining = static_cast<std::uint16_t>(rx_length + 2);
            rx_searching = false;
        }
        if (uart_.uart_rxque() < rx_remaining) return;
        rx_pos = 0;
        for (std::uint16_t i = 0; i < rx_remaining; ++i) {
            const std::uint8_t b = uart_.uart_getc();
            crc_rx = crc16_update(crc_rx, b);
            rx_buffer[rx_pos++] = b;
        }
        rx_searching = true;
        if (crc_rx == 0) {
            rx_pos = 0;
            dispatch_telegram();
        }
    }
}

std::uint8_t Telegramme::read_byte() {
    const std::uint8_t b = rx_buffer[rx_pos % rx_buffer.size()];
    ++rx_pos;
    return b;
}

std::uint16_t Telegramme::read_word() {
    const std::uint16_t lo = read_byte();
    const std::uint16_t hi = read_byte();
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t Telegramme::read_dword() {
    const std::uint32_t lo = read_word();
    const std::uint32_t hi = read_word();
    return lo | (hi << 16);
}

void Telegramme::call_flag(const hook_flag_t& hook, T_tele_flag& record) {
    record.empfangen = true;
    if (hook) hook(record.empfangen);
}

template <std::size_t N>
void Telegramme::read_bytes(T_tele_bytes<N>& record) {
    for (auto& b : record.bytes) b = read_byte();
    record.empfangen = true;
}

void Telegramme::dispatch_telegram() {
    TeleRecords& r = records;
    switch (rx_type) {
        case 0:
            decode_typ0();
            break;
        case 1:
            call_flag(hooks.hook_nak, r.t_tele_nak);
            break;
        case 2:
            call_flag(hooks.hook_ack, r.t_tele_ack);
            break;
        case 3:
            call_flag(hooks.hook_busy, r.t_tele_busy);
            break;
        case 4:
            r.t_tele_typ4.empfangen = true;
            break;
        case 5:
            decode_programmversion();
            break;
        case 6:
            r.t_tele_fehlermeldung.code = read_byte();
            r.t_tele_fehlermeldung.empfangen = true;
            if (hooks.hook_fehlermeldung) hooks.hook_fehlermeldung(r.t_tele_fehlermeldung);
            break;
        case 7:
            r.t_tele_typ7.value = read_dword();
            r.t_tele_typ7.empfangen = true;
            break;
        case 8:
            r.t_tele_typ8.value = read_word();
            r.t_tele_typ8.empfangen = true;
            break;
        case 9:
            read_bytes(r.t_tele_typ9);
            break;
        case 10:
            read_bytes(r.t_tele_typ10);
            break;
        case 11:
            read_bytes(r.t_tele_typ11);
            break;
        case 12:
            decode_xcode();
            break;
        case 13:
            read_bytes(r.t_tele_typ13);
            break;
        case 14:
            read_bytes(r.t_tele_typ14);
            break;
        case 15:
            read_bytes(r.t_tele_typ15);
            break;
        case 16:
            call_flag(hooks.hook_send_ready, r.t_tele_send_ready);
            break;
        case 17:
            decode_typ17();
            break;
        case 18:
            decode_konfig();
            break;
        case 19:
            decode_sensorstatus();
            break;
        default:
            break;  // unknown types are dropped
    }
}

void Telegramme::decode_typ0() {
    const std::uint8_t subtype = read_byte();
    if (subtype == 0) {
        auto& rec = records.t_tele_typ0_status;
        for (auto& w : rec.words) w = read_word();
        rec.flag_bit8 = (rec.words[2] & 0x100) != 0;
        rec.flag_bit7 = (rec.words[2] & 0x80) != 0;
        rec.empfangen = true;
    } else if (subtype == 2) {
        auto& rec = records.t_tele_typ0_daten;
        for (auto& b : rec.bytes) b = read_byte();
        rec.empfangen = true;
    }
}

void Telegramme::decode_programmversion() {
    auto& rec = records.t_tele_programmversion;
    // resize keeps the buffer of the last version text unless a hook shares it.
    rec.name.resize(rx_length);
    QChar* out = rec.name.data();
    for (int i = 0; i < rx_length; ++i) out[i] = QChar(read_byte());  // ISO 8859-1
    rec.empfangen = true;
    if (hooks.hook_programmversion) hooks.hook_programmversion(rec);
}

void Telegramme::decode_xcode() {
    auto& rec = records.t_tele_xcode;
    const auto& decimal = decimal_texts();
    rec.telegr_nr = read_byte();
    for (auto& text : rec.Data) text = decimal[read_byte()];
    rec.ext_x_befehlscode = 0;
    rec.extendedX = false;
    rec.empfangen = true;
    if (hooks.hook_xcode) hooks.hook_xcode(rec);
}

void Telegramme::decode_typ17() {
    auto& rec = records.t_tele_typ17;
    rec.flag = (read_byte() >> 7) & 1;
    rec.value = read_byte() & 0x0F;
    const std::uint32_t b2 = read_byte();
    const std::uint32_t b3 = read_byte();
    const std::uint32_t b4 = read_byte();
    rec.count = b2 + 256 * b3 + 65536 * b4;
    rec.empfangen = true;
    if (hooks.hook_typ17) hooks.hook_typ17(rec);
}

void Telegramme::decode_konfig() {
    auto& rec = records.t_tele_get_konfig_ZK3;
    const auto& decimal = decimal_texts();
    for (auto& text : rec.Data) text = decimal[read_byte()];
    rec.empfangen = true;
    if (hooks.hook_send_konfig) hooks.hook_send_konfig(rec);
}

void Telegramme::decode_sensorstatus() {
    auto& rec = records.t_tele_get_sensorstatus;
    const auto& decimal = decimal_texts();
    for (auto& text : rec.Data) text = decimal[read_byte()];
    rec.empfangen = true;
    if (hooks.hook_send_sensorstatus) hooks.hook_send_sensorstatus(rec);
}
