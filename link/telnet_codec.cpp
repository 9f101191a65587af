/*
 * Splits a device server's Telnet stream into the device's bytes and the server's commands, and
 * escapes what goes the other way. The bytes of start() open the talk; after that take() runs each
 * received byte through the state in in_, so a command may be cut between two calls at any point.
 * Once the server agrees to the COM port option, the line settings go out and their answers empty
 * unanswered_. ready() turns true when that and both BINARY directions are settled, and the first
 * refusal keeps it false for good.
 */
#include "link/telnet_codec.h"

#include <algorithm>

using namespace telnet;

namespace {

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t NUL = 0x00;
// A subnegotiation longer than any the COM port option knows is cut here.
constexpr std::size_t kLongestSub = 64;

}  // namespace

std::vector<std::uint8_t> TelnetCodec::start() {
    // With these marked as asked, the server's DO or WILL counts as the answer to our request, and
    // negotiate() sends nothing back.
    our_binary_.asked = their_binary_.asked = our_com_port_.asked = true;
    return {IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, COM_PORT_OPTION};
}

void TelnetCodec::take(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& data,
                       std::vector<std::uint8_t>& reply) {
    for (const std::uint8_t c : in) byte(c, data, reply);
}

void TelnetCodec::put(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) const {
    for (const std::uint8_t c : bytes) {
        out.push_back(c);
        // Before our BINARY is agreed, FF 0D goes out as FF FF 0D 00; afterwards as FF FF 0D.
        if (c == IAC)
            out.push_back(IAC);
        else if (c == CR && !our_binary_.on)
            out.push_back(NUL);
    }
}

bool TelnetCodec::ready() const {
    // unanswered_ is empty before the settings go out as well, so settings_sent_ has to be tested
    // too.
    return refusal_ == TelnetRefusal::None && our_binary_.on && their_binary_.on &&
           our_com_port_.on && settings_sent_ && unanswered_.empty();
}

void TelnetCodec::byte(std::uint8_t c, std::vector<std::uint8_t>& data,
                       std::vector<std::uint8_t>& reply) {
    switch (in_) {
        case In::Cr:
            // Without BINARY the server sends a CR of its device as CR NUL.
            in_ = In::Data;
            if (c == NUL) return;
            // A byte other than NUL after the CR is ordinary data or an IAC, so it runs through
            // the Data case.
            [[fallthrough]];
        case In::Data:
            if (c == IAC) {
                in_ = In::Iac;
                return;
            }
            data.push_back(c);
            // Once the server sends BINARY, a 00 after 0D is a byte of the device and must be
            // kept.
            if (c == CR && !their_binary_.on) in_ = In::Cr;
            return;
        case In::Iac:
            in_ = In::Data;
            if (c == IAC) {
                data.push_back(IAC);
            } else if (c >= WILL && c <= DONT) {
                // The four verbs are 251 to 254 without a gap. The option follows in the next
                // byte, so the verb is kept until then.
                verb_ = c;
                in_ = In::Verb;
            } else if (c == SB) {
                sub_.clear();
                in_ = In::Sub;
            }
            // Anything else (NOP, GA, a break) carries nothing for the device.
            return;
        case In::Verb:
            in_ = In::Data;
            negotiate(verb_, c, reply);
            return;
        case In::Sub:
            // Bytes past the limit are dropped, but IAC is still watched for, so the end of an
            // overlong subnegotiation is found.
            if (c == IAC)
                in_ = In::SubIac;
            else if (sub_.size() < kLongestSub)
                sub_.push_back(c);
            return;
        case In::SubIac:
            if (c == IAC) {
                if (sub_.size() < kLongestSub) sub_.push_back(IAC);
                in_ = In::Sub;
                return;
            }
            subnegotiation();
            in_ = In::Data;
            // A command other than SE ends the subnegotiation too, and counts.
            if (c != SE) {
                // The IAC in front of c is already used up, so c runs again as its command: WILL
                // here still starts a negotiation. The Iac case never calls byte(), so this goes
                // one level deep.
                in_ = In::Iac;
                byte(c, data, reply);
            }
            return;
    }
}

bool TelnetCodec::wanted(std::uint8_t option, bool ours) {
    // The COM port option is wanted on our side only, so a server's WILL for it gets DONT. ours()
    // and theirs() rely on this check and map any other option to their last choice.
    return option == BINARY || option == SGA || (ours && option == COM_PORT_OPTION);
}

TelnetCodec::Option& TelnetCodec::ours(std::uint8_t option) {
    return option == BINARY ? our_binary_ : option == SGA ? our_sga_ : our_com_port_;
}

TelnetCodec::Option& TelnetCodec::theirs(std::uint8_t option) {
    return option == BINARY ? their_binary_ : their_sga_;
}

// Each side answers a change of state once and never an answer, so no two
// ends can talk each other into a loop.
void TelnetCodec::negotiate(std::uint8_t verb, std::uint8_t option,
                            std::vector<std::uint8_t>& reply) {
    const bool about_ours = verb == DO || verb == DONT;
    const bool on = verb == WILL || verb == DO;
    if (!wanted(option, about_ours)) {
        // What this end does not do it refuses; a refusal needs no answer.
        if (on) reply.insert(reply.end(), {IAC, about_ours ? WONT : DONT, option});
        return;
    }
    Option& o = about_ours ? ours(option) : theirs(option);
    if (o.on != on) {
        o.on = on;
        if (!o.asked) {
            const std::uint8_t answer = about_ours ? (on ? WILL : WONT) : (on ? DO : DONT);
            reply.insert(reply.end(), {IAC, answer, option});
        }
    }
    // From here on a change by the server is its own request: WONT BINARY after an agreed WILL is
    // answered with DONT.
    o.asked = false;
    if (on) {
        if (option == COM_PORT_OPTION && !settings_sent_) send_settings(reply);
        return;
    }
    // Reached even if the option was never on, so turning down the opening request counts as much
    // as a later withdrawal. Losing SGA does no harm.
    if (option == BINARY)
        refuse(about_ours ? TelnetRefusal::BinaryToServer : TelnetRefusal::BinaryFromServer);
    if (option == COM_PORT_OPTION) refuse(TelnetRefusal::ComPortOption);
}

void TelnetCodec::send_settings(std::vector<std::uint8_t>& reply) {
    settings_sent_ = true;
    auto setting = [&](std::uint8_t command, const std::vector<std::uint8_t>& value) {
        reply.insert(reply.end(), {IAC, SB, COM_PORT_OPTION, command});
        for (const std::uint8_t v : value) {
            reply.push_back(v);
            if (v == IAC) reply.push_back(IAC);
        }
        reply.insert(reply.end(), {IAC, SE});
        unanswered_.push_back(command);
    };
    // The bit rate goes most significant byte first.
    setting(SET_BAUDRATE,
            {static_cast<std::uint8_t>(kBaud >> 24), static_cast<std::uint8_t>(kBaud >> 16),
             static_cast<std::uint8_t>(kBaud >> 8), static_cast<std::uint8_t>(kBaud)});
    setting(SET_DATASIZE, {kDataBits});
    setting(SET_PARITY, {kNoParity});
    setting(SET_STOPSIZE, {kOneStopBit});
    setting(SET_CONTROL, {kNoFlowControl});
}

void TelnetCodec::subnegotiation() {
    // An answer needs the option, a command above 100 and at least one value byte; 101 answers
    // SET_BAUDRATE.
    if (sub_.size() < 3 || sub_[0] != COM_PORT_OPTION || sub_[1] <= kServerOffset) return;
    const std::uint8_t command = sub_[1] - kServerOffset;
    const auto waiting = std::find(unanswered_.begin(), unanswered_.end(), command);
    // The server's news of its lines and answers asked for by nobody.
    if (waiting == unanswered_.end()) return;
    // Removed before the value is checked: a wrong value is an answer too, and a repeated one is
    // then ignored.
    unanswered_.erase(waiting);
    std::uint32_t value = 0;
    // Highest byte first: 00 00 96 00 gives 0x96 * 256 = 38400.
    for (std::size_t i = 2; i < sub_.size(); ++i) value = value << 8 | sub_[i];
    const std::uint32_t want = command == SET_BAUDRATE   ? kBaud
                               : command == SET_DATASIZE ? kDataBits
                               : command == SET_PARITY   ? kNoParity
                               : command == SET_STOPSIZE ? kOneStopBit
                                                         : kNoFlowControl;
    if (value == want) return;
    if (!refused_setting_) refused_setting_ = Setting{command, value};
    refuse(TelnetRefusal::Setting);
}

void TelnetCodec::refuse(TelnetRefusal why) {
    if (refusal_ == TelnetRefusal::None) refusal_ = why;
}
