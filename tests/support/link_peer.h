#pragma once
// Tests reach the link session's parts through this peer.

#include "link/link_session.h"

class LinkSessionTestPeer {
  public:
    explicit LinkSessionTestPeer(LinkSession& link) : l_(link) {}

    Timers& timers() const { return l_.timers_; }
    Uart& uart() const { return l_.uart_; }
    Telegramme& tele() const { return l_.tele_; }
    Wsc32& sio() const { return l_.sio_; }
    ConnectionSequence& connection() const { return l_.connection_; }

  private:
    LinkSession& l_;
};
