#pragma once
// The clock of the window tests: every log row carries this date and time.

#include "link/konvert.h"

inline const Timestamp kFixedTime{QStringLiteral("15.12.2026"), QStringLiteral("10:11:12"),
                                  QDate(2026, 12, 15)};
