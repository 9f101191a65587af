#pragma once
// A pseudo-terminal line for tests: the test plays the device at the master
// end, the program opens the slave path like any serial port. The slave is
// held open here too, so the line keeps what the device sends while the
// program has its end closed.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class PtyLine {
  public:
    PtyLine() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (!name) return;
        path_ = name;
        slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
        termios tio{};
        if (slave_ < 0 || tcgetattr(slave_, &tio) != 0) return;
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
    }
    ~PtyLine() { unplug(); }
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool ok() const { return slave_ >= 0; }
    const std::string& path() const { return path_; }

    // The device sends.
    bool send(const std::vector<std::uint8_t>& bytes) {
        return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Bytes sent that wait at the program's end, not yet read by anyone.
    int waiting() const {
        int n = 0;
        return ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
    }
    // Everything the program has sent so far.
    std::vector<std::uint8_t> take_sent() {
        std::vector<std::uint8_t> out;
        const int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        std::uint8_t buf[256];
        ssize_t n = 0;
        while ((n = read(master_, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
        fcntl(master_, F_SETFL, flags);
        return out;
    }
    // Both ends closed: the line hangs up and its device goes away.
    void unplug() {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
        slave_ = master_ = -1;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};
