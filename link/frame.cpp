#include "link/frame.h"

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

}  // namespace

std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte) {
    return crc16_table_step(crc, byte);
}

// --- Sender ---

void TeleSender::put(std::uint8_t byte) {
    if (seen_) frame_.push_back(byte);
    put_(byte);
}

void TeleSender::send_frame_start(std::uint8_t type, std::uint8_t length) {
    frame_.clear();
    put(kTeleStartByte);  // the start byte is not covered by the CRC
    crc_tx = 0xFFFF;
    send_byte(type);
    send_byte(length);
}

void TeleSender::send_byte(std::uint8_t byte) {
    crc_tx = crc16_update(crc_tx, byte);
    put(byte);
}

void TeleSender::send_crc() {
    put(static_cast<std::uint8_t>(crc_tx >> 8));
    put(static_cast<std::uint8_t>(crc_tx & 0xFF));
    if (seen_) seen_(frame_);
}

void TeleSender::send_telegram(std::uint8_t type, std::span<const std::uint8_t> payload) {
    send_frame_start(type, static_cast<std::uint8_t>(payload.size()));
    for (std::uint8_t b : payload) send_byte(b);
    send_crc();
}

void TeleSender::tele_set_konfig_ZK3(const konfig_block_t& block) {
    send_frame_start(type_code(TeleType::SetKonfig), static_cast<std::uint8_t>(block.size()));
    for (std::int32_t entry : block) send_byte(static_cast<std::uint8_t>(entry));
    send_crc();
}

std::vector<std::uint8_t> make_frame(std::uint8_t type, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    TeleSender sender([&out](std::uint8_t b) { out.push_back(b); });
    sender.send_telegram(type, payload);
    return out;
}
