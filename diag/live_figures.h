#pragma once
// The figures shown beside the endurance tests: how long a run has gone,
// what it sent, received and wrote, and where its file is.

#include "diag/endurance_test.h"

#include <QStringList>

#include <cstdint>

// "hh:mm:ss" of a number of ticks.
QString ticks_as_duration(std::uint64_t ticks);
// "hh:mm:ss" of a run time in milliseconds; the hours go on past 99.
QString running_time_text(std::int64_t ms);
// Each running test with its time, "Dauertest 00:16:02 · Empfangsdauertest
// 00:16:02"; empty while none runs.
QString running_tests_text(const SensorTest& sensor, const ReceptionTest& reception);

// Running time, requests sent, answers in time, late and missed, requests
// not sent, rows written and not written, file path.
QStringList sensor_figures(const SensorTest& test);
QStringList sensor_figure_captions();

// Running time, codes received, rows written, answers missed, rows not
// written, file path.
QStringList empfang_figures(const ReceptionTest& test);
QStringList empfang_figure_captions();
