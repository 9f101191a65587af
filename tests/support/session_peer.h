#pragma once
// Tests reach the session's private parts through this peer.

#include "session/zk3_session.h"

class Zk3SessionTestPeer {
  public:
    explicit Zk3SessionTestPeer(Zk3Session& session) : s_(session) {}

    sensor_codes_t& sensor_codes() const { return s_.sensor_codes_; }

  private:
    Zk3Session& s_;
};
