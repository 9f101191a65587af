#pragma once
// Framing of telegrams: the type codes of both directions, the CRC, and the
// sender that builds whole frames. The program sends its requests with it,
// the controller model its answers.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The configuration as 96 byte values, entry 0 first on the wire.
using konfig_block_t = std::array<std::int32_t, 96>;

constexpr std::uint8_t kTeleStartByte = 0xA5;

// Every telegram type with a name, both directions.
enum class TeleType : std::uint8_t {
    // From the controller. The types whose meaning the program does not use
    // are named by what they carry.
    Typ0 = 0,  // a subtype byte and what the subtype carries
    Nak = 1,
    Ack = 2,
    Busy = 3,
    Flag4 = 4,
    Programmversion = 5,
    Fehlermeldung = 6,
    Dword7 = 7,
    Word8 = 8,
    Bytes9 = 9,
    Bytes10 = 10,
    Bytes11 = 11,
    Xcode = 12,
    Bytes13 = 13,
    Bytes14 = 14,
    Bytes15 = 15,
    SendReady = 16,
    Counter17 = 17,  // a flag, a value of 0 to 15 and a 24-bit count
    SendKonfig = 18,
    SendSensorstatus = 19,
    // From the PC.
    GetProgrammversion = 0x81,
    GetFehlerspeicher = 0x82,
    SetKonfig = 0x96,
    GetKonfig = 0x97,
    GetSensorstatus = 0x98,
};

constexpr std::uint8_t type_code(TeleType type) {
    return static_cast<std::uint8_t>(type);
}

// CRC-16/CCITT-FALSE step: polynomial 0x1021, most significant bit first.
std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte);

// Builds whole frames and hands them byte by byte to a sink. The program
// sends through the serial port, the controller model through its line.
class TeleSender {
  public:
    explicit TeleSender(std::function<void(std::uint8_t)> put) : put_(std::move(put)) {}

    std::uint16_t crc_tx = 0;

    void send_frame_start(std::uint8_t type, std::uint8_t length);
    void send_byte(std::uint8_t byte);
    void send_crc();
    void send_telegram(std::uint8_t type, std::span<const std::uint8_t> payload);
    void send_telegram(TeleType type, std::span<const std::uint8_t> payload) {
        send_telegram(type_code(type), payload);
    }

    void tele_get_programmversion() { send_telegram(TeleType::GetProgrammversion, {}); }
    void tele_get_fehlerspeicher() { send_telegram(TeleType::GetFehlerspeicher, {}); }
    void tele_get_konfig_ZK3() { send_telegram(TeleType::GetKonfig, {}); }
    void tele_get_sensorstatus() { send_telegram(TeleType::GetSensorstatus, {}); }
    void tele_set_konfig_ZK3(const konfig_block_t& block);

    // Told every whole frame once its CRC has gone out.
    void observe(std::function<void(std::span<const std::uint8_t>)> seen) {
        seen_ = std::move(seen);
    }

  private:
    void put(std::uint8_t byte);

    std::function<void(std::uint8_t)> put_;
    std::function<void(std::span<const std::uint8_t>)> seen_;
    std::vector<std::uint8_t> frame_;  // the frame going out, while observed
};

// The bytes of one whole frame.
std::vector<std::uint8_t> make_frame(std::uint8_t type, std::span<const std::uint8_t> payload);
inline std::vector<std::uint8_t> make_frame(TeleType type, std::span<const std::uint8_t> payload) {
    return make_frame(type_code(type), payload);
}
