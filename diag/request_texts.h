#pragma once
// What the pane of sent telegrams says for each request: one table for the
// buttons, the endurance tests and the service report alike.

#include "link/link_figures.h"

#include <QString>

// "Sende Get Programmversion" and the others, without a time stamp.
QString request_text(LinkFigures::RequestKind kind);
