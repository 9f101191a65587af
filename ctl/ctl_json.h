#pragma once
// The values of zk3ctl's JSON objects, shared by its commands.

#include "diag/sensor_status.h"
#include "link/link_session.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A figure as a number, anything else as its text.
QJsonValue number_or_text(const QString& text);
QString iso_date(const Timestamp& when);
QJsonObject sensor_json(const SensorView& view, const Timestamp& when);
// "sent", "received", "crc_wrong", ...
const char* event_key(FrameEvent event);
