#pragma once
// A file whose row NO is switched off with its values kept, and whose byte 40
// has bit 0 set, which no control holds: what sending will not carry of it.

#include <QStringList>

inline QStringList not_carried_example_lines() {
    return {
        "Die Datei hält Werte, die nicht gesendet werden (gesperrte Felder, Bits ohne "
        "Bedienelement):",
        "SW_NO (Schwellwert Sonne Nord Oben): In der Datei 77, gesendet 0",
        "SW_WI_NO (Schwellwert Wind Nord Oben): In der Datei 40, gesendet 0",
        "VZ_OUT_NO (Verzögerungszeit Sonne OUT Nord Oben): In der Datei 5, gesendet 0",
        "VZ_IN_NO (Verzögerungszeit Sonne IN Nord Oben): In der Datei 10, gesendet 0",
        "Byte 40 (Bits ohne Bedienelement): In der Datei 249, gesendet 248"};
}
