#pragma once
// Why a zk3ctl command ended without its result, or why a request is asked
// again: one short English word a station's program can act on. It stands
// in every error object ("reason") and before the message on standard error
// ("zk3ctl: no_port: ..."); the README lists the same words.

#include <QString>

#include <array>

enum class CtlReason {
    PortInUse,     // another program holds the device
    NoPort,        // the device does not exist or cannot be opened
    NoController,  // the port answers nothing, or not as a ZK3
    NoAnswer,      // a request went unanswered after connecting
    LineLost,      // the line went away during the command
    Refused,       // NAK, BUSY, or differences after sending or comparing
    File,          // a file cannot be read or written, or its checks refuse it
    Usage,         // the command line or a batch line is wrong
    Interrupted,   // SIGINT or SIGTERM before a short command ended
    NotFound,      // (retry) the search found no controller
    BrokenAnswer,  // (retry) an answer came broken: CRC wrong, cut off, too short
};

struct CtlReasonEntry {
    CtlReason reason;
    const char* key;  // the word in JSON and on standard error
    int exit_code;    // the exit status a command ended for it gives
};

// Every reason, in the README's order.
extern const std::array<CtlReasonEntry, 11> kCtlReasons;

const char* reason_key(CtlReason reason);
int reason_exit_code(CtlReason reason);
// The reason an exit status stands for when nothing more is known.
CtlReason reason_of_exit(int exit_code);
// "no_port: <text>", the message line on standard error.
QString reason_line(CtlReason reason, const QString& text);
