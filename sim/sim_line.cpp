/*
 * Opens and closes the pseudo-terminal pair and moves the symbolic link to the current line. A
 * failed system call in opening or linking ends the process through fail, so callers get no error
 * back.
 */
#include "sim/sim_line.h"

#include "sim/sim_exit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cstdio>

void SimLine::open_new() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) fail("posix_openpt");
    if (grantpt(master) != 0) fail("grantpt");
    // The slave cannot be opened before the master has granted and unlocked it.
    if (unlockpt(master) != 0) fail("unlockpt");
    const char* slave_name = ptsname(master);
    if (!slave_name) fail("ptsname");
    path = slave_name;
    slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) fail("open slave");
    termios tio{};
    if (tcgetattr(slave, &tio) != 0) fail("tcgetattr");
    cfmakeraw(&tio);
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    if (tcsetattr(slave, TCSANOW, &tio) != 0) fail("tcsetattr");
    if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) fail("fcntl");
}

void SimLine::close_both() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    slave = master = -1;
}

void point_link(const std::string& link, const std::string& target) {
    // The new link is made under a second name and renamed over the old one, which replaces it in
    // one step. A leftover of that name is removed first, as symlink fails on an existing one.
    const std::string fresh = link + ".zk3sim-new";
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0) fail("symlink");
    if (rename(fresh.c_str(), link.c_str()) != 0) fail("rename link");
}

void check_link_path(const std::string& link) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still passes, as does a path
    // that does not exist.
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        refuse("--link " + link + " exists and is not a symbolic link");
}
