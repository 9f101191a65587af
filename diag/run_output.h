#pragma once
// A past run's figures for people and programs: captioned lines in the
// window's German words, and JSON with English keys.

#include "diag/run_file.h"
#include "diag/xcode_counts.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// "02.01.2027 10:00:00".
QString run_time_text(RunTime t);
// "hh:mm:ss", the hours going on past 24.
QString run_duration_text(std::int64_t seconds);

// The figures as captioned lines, in the window's German words.
struct RunFigureLine {
    QString caption;
    QString value;
};
std::vector<RunFigureLine> run_figure_lines(const RunFile& run);
// "Caption: value" per line.
QStringList run_figure_texts(const RunFile& run);
// All of them, one per line, a figure of several lines indented under its caption.
QString run_figures_text(const RunFile& run);
// English keys, numbers as numbers, ISO times.
QJsonObject run_figures_json(const RunFile& run);
// "Datum mehrdeutig: als TT/MM/JJ gelesen, auch MM/TT/JJ möglich." where a
// form's order is a guess; empty otherwise.
QString run_date_warning(const RunFile& run);
// What the window and zk3ctl say of a file whose rows are all unreadable
// (RunFile::nothing_readable), naming the first and why.
QString run_unreadable_text(const RunFile& run);
// The counts of a reception run into the table the page shows.
void fill_counts(const RunFile& run, XcodeCounts& counts);
