#pragma once
// The values of zk3ctl's JSON objects, shared by its commands.

#include "diag/sensor_status.h"
#include "link/link_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// "zk3ctl 1.0": the tool in every JSON line.
QString ctl_tool_text();
// "2027-01-04T20:12:34.745+00:00": the offset always written, UTC too.
QString iso_offset_time(const QDateTime& when);
// What every JSON line of zk3ctl carries beside its own keys: when it was
// taken (ISO 8601 with the offset), the device as given (null while none is
// known), the tool and, when given, the unit. A key the line has of its own
// stays (ports: "port" is the listed port's number).
void stamp_json(QJsonObject& object, const QDateTime& at, const QJsonValue& port,
                const QString& unit);

// A figure as a number, anything else as its text.
QJsonValue number_or_text(const QString& text);
QString iso_date(const Timestamp& when);
QJsonObject sensor_json(const SensorView& view, const Timestamp& when);
// "sent", "received", "crc_wrong", ...
const char* event_key(FrameEvent event);
