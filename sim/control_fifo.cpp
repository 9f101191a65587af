/*
 * Passes what arrives in a named pipe to lines_, which gets the model to apply it to. open() has
 * to succeed before poll() does anything, and made_ records whether the destructor also has to
 * remove the name.
 */
#include "sim/control_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

ControlFifo::~ControlFifo() {
    if (fd_ >= 0) close(fd_);
    if (made_) unlink(path_.c_str());
}

std::string ControlFifo::open(const std::string& path) {
    path_ = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // Only a missing name leads to mkfifo; another lstat error is reported as it stands.
        if (errno != ENOENT || mkfifo(path.c_str(), 0600) != 0)
            return path + ": " + std::strerror(errno);
        made_ = true;
    } else if (!S_ISFIFO(st.st_mode)) {
        return path + " exists and is not a FIFO";
    }
    // Opened for writing too, so that the FIFO never reads as ended when a
    // writer closes its end.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW);
    if (fd_ < 0) return path + ": " + std::strerror(errno);
    return {};
}

void ControlFifo::poll(ControllerModel& model) {
    if (fd_ < 0) return;
    char buf[512];
    for (;;) {
        const ssize_t got = read(fd_, buf, sizeof buf);
        // Under O_NONBLOCK an emptied FIFO gives -1 with EAGAIN, which ends the loop without
        // waiting.
        if (got <= 0) return;
        lines_.feed(model, buf, static_cast<std::size_t>(got), [](const ControlResult& r) {
            std::fprintf(stderr, "zk3sim: control: %s%s\n", r.ok ? "" : "refused ",
                         r.text.toUtf8().constData());
        });
    }
}
