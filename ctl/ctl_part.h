#pragma once
// A zk3ctl command in a file of its own, run by CtlRun once the controller
// answered: it hears the answers and the ticks and ends the run through its
// host.

#include "link/link_session.h"
#include "link/telegramme.h"

#include <QJsonObject>
#include <QString>

#include <functional>

struct CtlPartHost {
    LinkSession& link;
    bool json = false;
    std::function<void(const QString&)> out;       // a result line
    std::function<void(const QString&)> err;       // a message line
    std::function<void(const QString&)> progress;  // redrawn; empty when nobody watches
    std::function<void(const QJsonObject&)> emit_json;
    std::function<void(int code, const QString& message)> finish;
    Clock clock;
};

class CtlPart {
  public:
    virtual ~CtlPart() = default;
    virtual void begin() = 0;
    virtual void tick() = 0;
    virtual void version(const QString&) {}
    virtual void error_memory(int) {}
    // True when the configuration was the part's own.
    virtual bool konfig(const std::array<QString, 96>&) { return false; }
    virtual void sensor_status(const T_tele_get_sensorstatus&) {}
    // A line typed on standard input.
    virtual void input_line(const QString&) {}
};
