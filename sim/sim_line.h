#pragma once
// zk3sim's line: one end of a pseudo-terminal pair that the tool opens, and
// the symbolic link that may follow it from one line to the next.

#include <string>

// The slave is held open here as well: without it the line hangs up each
// time the tool closes its end, and the tool's next open would find it dead.
struct SimLine {
    int master = -1;
    int slave = -1;
    std::string path;

    bool is_open() const { return master >= 0; }

    // A new pair, raw at 38400 bit/s, the master not blocking.
    void open_new();
    // Closing both ends hangs the line up for the tool and removes the device.
    void close_both();
};

// Points the link at the line without a moment in which it is missing.
void point_link(const std::string& link, const std::string& target);
// Never replaces a file that is not a symbolic link: refuses the option.
void check_link_path(const std::string& link);
