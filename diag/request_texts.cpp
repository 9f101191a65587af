/*
 * Maps each kind of request to the fixed German text shown for it, without any state of its own.
 */
#include "diag/request_texts.h"

QString request_text(LinkFigures::RequestKind kind) {
    using Kind = LinkFigures::RequestKind;
    switch (kind) {
        case Kind::Version:
            return QStringLiteral("Sende Get Programmversion");
        case Kind::ErrorMemory:
            return QStringLiteral("Sende Get Fehlerspeicher");
        case Kind::SendKonfig:
            return QStringLiteral("Sende Konfiguration an ZK3");
        case Kind::ReadKonfig:
            return QStringLiteral("Sende Get Konfig ZK3");
        // Both leave the switch for the return after it, as does a value that is no enumerator.
        case Kind::SensorStatus:
        case Kind::Count:
            break;
    }
    return QStringLiteral("Sende Get Sensorstatus");
}
