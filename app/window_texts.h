#pragma once
// Texts that more than one page or file of the window uses.

#include <QString>

inline const QString kGeladen = QStringLiteral("Daten erfolgreich geladen!");

// The search gives each port 100 ms, a chosen port a second.
inline const QString kSlowControllerHint = QStringLiteral(
    "Kein ZK3 gefunden. Ein ZK3, das langsam antwortet, wird gefunden, wenn sein Port unter "
    "„Port“ gewählt wird.");
