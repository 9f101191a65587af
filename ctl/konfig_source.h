#pragma once
// A configuration file as the window loads it onto its page after start-up,
// and the block that sending builds from that page; no widget involved.

#include "config/konfig_build.h"
#include "config/konfig_compare.h"

#include <QString>

#include <array>
#include <variant>

// What ends a command early: the exit status and the message for stderr.
struct CtlFailure {
    int exit_code = 0;
    QString message;
};

struct KonfigSource {
    KonfigPageValues values;
    konfig_block_t block{};
    // What the file holds and the block does not carry.
    std::vector<KonfigDifference> not_carried;
};

// Loads the file onto a page as start-up leaves it, as the window does; a
// failure carries the window's message.
std::variant<KonfigSource, CtlFailure> load_konfig_source(const QString& path);
