#pragma once
// Why a line failed or would not open, as far as its kind can tell. A serial
// device tells nothing beyond going away; a line through a device server tells
// what the network or the server said. The words for people are the faces'.

#include "link/telnet_codec.h"

#include <QString>

struct LineFault {
    enum class Kind {
        None,
        Refused,        // nobody takes connections at the address
        NoSuchHost,     // the name does not resolve
        Unreachable,    // the network cannot reach the address
        Closed,         // the server ended the connection
        InUse,          // the server serves another client
        Negotiation,    // the server will not carry the controller's line (telnet)
        TimedOut,       // the connection was not made in time
        NoNegotiation,  // the server did not answer the line's settings in time
    };
    Kind kind = Kind::None;
    // The system's message, or the text the server sent before it closed.
    QString detail;
    TelnetRefusal refusal = TelnetRefusal::None;
    TelnetCodec::Setting setting;

    explicit operator bool() const { return kind != Kind::None; }
};
