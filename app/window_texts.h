#pragma once
// Texts that more than one page of the window uses.

#include <QString>

inline const QString kGeladen = QStringLiteral("Daten erfolgreich geladen!");
