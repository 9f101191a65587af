#pragma once
// zk3sim's command line: what the model reports, its faults, its line and
// the control FIFO. A bad value ends the program with status 2.

#include "sim/controller_model.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <string>

struct SimOptions {
    QString version_text = QStringLiteral("ZK3 V1.07");
    int error_code = 0;
    SimFaults faults;
    int xcode_interval_ms = 5000;
    std::uint64_t seed = 1;
    std::string link;          // symbolic link kept pointing at the current line
    int unplug_after_ms = -1;  // -1: never
    int replug_after_ms = -1;  // after the unplug; -1: never
    bool line_rate = false;    // both directions at the pace of a real line
    std::string control;       // FIFO of weather lines; empty: none
};

// Answers --help itself, as QCommandLineParser does.
SimOptions parse_sim_options(const QCoreApplication& app);
