/*
 * Ends the process after a message; fail must directly follow the failed call, before errno
 * changes.
 */
#include "sim/sim_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void fail(const char* what) {
    std::fprintf(stderr, "zk3sim: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void refuse(const std::string& message) {
    std::fprintf(stderr, "zk3sim: %s\n", message.c_str());
    std::exit(2);
}
