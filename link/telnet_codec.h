#pragma once
// The Telnet side of a line through a serial device server with the COM port
// option (rfc2217://): BINARY in both directions, the COM port option with the
// controller's line settings, and the server's answers checked. What the
// server sends splits into the device's bytes and the server's own talk, which
// is answered here and never reaches the receiver; what the program sends is
// escaped. No socket: bytes in, bytes out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace telnet {

inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t SE = 240;
inline constexpr std::uint8_t BINARY = 0;
inline constexpr std::uint8_t SGA = 3;
inline constexpr std::uint8_t COM_PORT_OPTION = 44;

// The COM port option's commands as the client sends them; the server
// answers each with the command plus 100.
inline constexpr std::uint8_t SET_BAUDRATE = 1;
inline constexpr std::uint8_t SET_DATASIZE = 2;
inline constexpr std::uint8_t SET_PARITY = 3;
inline constexpr std::uint8_t SET_STOPSIZE = 4;
inline constexpr std::uint8_t SET_CONTROL = 5;
inline constexpr std::uint8_t kServerOffset = 100;

}  // namespace telnet

// Why the server's line cannot carry the controller's bytes.
enum class TelnetRefusal {
    None,
    BinaryFromServer,  // it will not send its device's bytes unchanged
    BinaryToServer,    // it will not take ours unchanged
    ComPortOption,     // it does not set the device's line
    Setting,           // it set one of them otherwise (see refused_setting)
};

class TelnetCodec {
  public:
    // 38400 bit/s, 8 data bits, no parity, 1 stop bit, no flow control.
    static constexpr std::uint32_t kBaud = 38400;
    static constexpr std::uint8_t kDataBits = 8;
    static constexpr std::uint8_t kNoParity = 1;
    static constexpr std::uint8_t kOneStopBit = 1;
    static constexpr std::uint8_t kNoFlowControl = 1;

    // What opens the conversation: WILL and DO BINARY, WILL COM-PORT-OPTION.
    std::vector<std::uint8_t> start();
    // Bytes from the server, in whatever pieces they came: the device's bytes
    // are appended to `data`, the answers to the server to `reply`.
    void take(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& data,
              std::vector<std::uint8_t>& reply);
    // The program's bytes as they go to the server: 0xFF doubled, and a CR
    // followed by NUL while the server has not taken BINARY.
    void put(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) const;

    // Every answer is in and the server agreed to everything.
    bool ready() const;
    TelnetRefusal refusal() const { return refusal_; }
    // The setting answered otherwise: its command and the value it answered.
    struct Setting {
        std::uint8_t command = 0;
        std::uint32_t value = 0;
    };
    std::optional<Setting> refused_setting() const { return refused_setting_; }

  private:
    enum class In { Data, Cr, Iac, Verb, Sub, SubIac };
    struct Option {
        bool on = false;
        bool asked = false;
    };

    void byte(std::uint8_t c, std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& reply);
    void negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& reply);
    void subnegotiation();
    void send_settings(std::vector<std::uint8_t>& reply);
    void refuse(TelnetRefusal why);
    static bool wanted(std::uint8_t option, bool ours);
    Option& ours(std::uint8_t option);
    Option& theirs(std::uint8_t option);

    In in_ = In::Data;
    std::uint8_t verb_ = 0;
    std::vector<std::uint8_t> sub_;
    Option our_binary_, their_binary_, our_com_port_, our_sga_, their_sga_;
    bool settings_sent_ = false;
    // The settings still to be answered, by command.
    std::vector<std::uint8_t> unanswered_;
    TelnetRefusal refusal_ = TelnetRefusal::None;
    std::optional<Setting> refused_setting_;
};
