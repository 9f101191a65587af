#pragma once
// How zk3sim ends on an error: status 1 for a system call that failed,
// status 2 for an option it refuses. Both say why on standard error.

#include <string>

[[noreturn]] void fail(const char* what);
[[noreturn]] void refuse(const std::string& message);
