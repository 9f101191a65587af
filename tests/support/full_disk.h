#pragma once
// A full disk for as long as it lives: every write through the program's
// file helpers fails with ENOSPC, on every system, without filling one.

#include "files/file_io.h"

#include <cerrno>

class FullDisk {
  public:
    FullDisk() { file_io::set_write_failure(ENOSPC); }
    ~FullDisk() { file_io::set_write_failure(0); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};
