#pragma once
// The status bar's texts of the line: its quality over the last minute, an
// outage, and what the link's figures count.

#include "link/link_quality.h"

#include <QString>

QString link_quality_text(LinkQuality::State state);
// The text shown now: the state, or the silence with its time.
QString link_quality_text(const LinkQuality& quality);
QString link_quality_tooltip(const LinkQuality::Minute& minute);
// The minute's figures and the outage going on or the last one.
QString link_quality_tooltip(const LinkQuality& quality);
// What each of the link's figures counts.
QString link_status_tooltip();
