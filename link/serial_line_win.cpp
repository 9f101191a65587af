#include "link/serial_line.h"

#include <QWinEventNotifier>

#include <deque>

#include <windows.h>

namespace {

// A manual-reset event, closed with its owner.
class Event {
  public:
    Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

class Win32SerialLine : public SerialLine {
  public:
    explicit Win32SerialLine(std::function<void()> event) : event_(std::move(event)) {}

    ~Win32SerialLine() override { close(); }

    // false when it cannot be opened, with in_use set when another program has it:
    // Windows opens a port for one program only.
    bool open(const QString& path, bool& in_use) {
        const QString device =
            path.startsWith(QStringLiteral("\\\\.\\")) ? path : QStringLiteral("\\\\.\\") + path;
        handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(device.utf16()),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            in_use =
                GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION;
            return false;
        }
        // Reads return at once with what has arrived.
        COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!wait_event_.get() || !write_event_.get() || !read_event_.get() ||
            !GetCommState(handle_, &dcb) || !SetCommTimeouts(handle_, &timeouts) ||
            !SetCommMask(handle_, EV_RXCHAR) ||
            // What the device held before this opening is not for this opening.
            !PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR)) {
            close();
            return false;
        }
        notifier_ = std::make_unique<QWinEventNotifier>(wait_event_.get());
        QObject::connect(notifier_.get(), &QWinEventNotifier::activated, notifier_.get(),
                         [this] { on_comm_event(); });
        arm_wait();
        return true;
    }

    bool set_no_flow_control() override {
        // The modem lines stay as the driver has them, unless they did handshaking.
        return change_dcb([](DCB& dcb) {
            dcb.fOutxCtsFlow = FALSE;
            dcb.fOutxDsrFlow = FALSE;
            dcb.fDsrSensitivity = FALSE;
            if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) dcb.fRtsControl = RTS_CONTROL_DISABLE;
            if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE) dcb.fDtrControl = DTR_CONTROL_DISABLE;
            dcb.fOutX = FALSE;
            dcb.fInX = FALSE;
        });
    }

    bool set_38400_baud() override {
        return change_dcb([](DCB& dcb) { dcb.BaudRate = CBR_38400; });
    }

    bool set_8n1() override {
        return change_dcb([](DCB& dcb) {
            dcb.ByteSize = 8;
            dcb.Parity = NOPARITY;
            dcb.fParity = FALSE;
            dcb.StopBits = ONESTOPBIT;
        });
    }

    qint64 bytes_available() override {
        if (!read_waiting()) return -1;
        if (!waiting_) arm_wait();
        return static_cast<qint64>(received_.size());
    }

    bool lost() const override { return lost_; }

    int get_byte() override {
        if (received_.empty() && (!read_waiting() || received_.empty())) return -1;
        const unsigned char c = received_.front();
        received_.pop_front();
        return c;
    }

    bool put_byte(unsigned char byte) override {
        if (lost_) return false;
        OVERLAPPED o{};
        o.hEvent = write_event_.get();
        DWORD written = 0;
        if (!WriteFile(handle_, &byte, 1, &written, &o)) {
            if (GetLastError() != ERROR_IO_PENDING ||
                !GetOverlappedResult(handle_, &o, &written, TRUE)) {
                gone();
                return false;
            }
        }
        return written == 1;
    }

  private:
    // Takes in what the device holds; false once it has gone away.
    bool read_waiting() {
        if (lost_) return false;
        COMSTAT stat{};
        DWORD errors = 0;
        if (!ClearCommError(handle_, &errors, &stat)) {
            gone();
            return false;
        }
        DWORD left = stat.cbInQue;
        while (left > 0) {
            char buffer[4096];
            const DWORD want = left < sizeof buffer ? left : DWORD(sizeof buffer);
            OVERLAPPED o{};
            o.hEvent = read_event_.get();
            DWORD got = 0;
            if (!ReadFile(handle_, buffer, want, &got, &o) &&
                (GetLastError() != ERROR_IO_PENDING ||
                 !GetOverlappedResult(handle_, &o, &got, TRUE))) {
                gone();
                return false;
            }
            if (got == 0) break;
            received_.insert(received_.end(), buffer, buffer + got);
            left -= got < left ? got : left;
        }
        return true;
    }

    // Waits, through the event loop, for the next byte to arrive.
    void arm_wait() {
        while (!lost_) {
            ZeroMemory(&wait_, sizeof wait_);
            wait_.hEvent = wait_event_.get();
            mask_ = 0;
            if (WaitCommEvent(handle_, &mask_, &wait_)) {
                // Something is there already: take it, then wait again.
                read_waiting();
                continue;
            }
            // Without a wait the line is still read when polled; whether
            // the device is there only ClearCommError tells.
            if (GetLastError() == ERROR_IO_PENDING) {
                waiting_ = true;
                notifier_->setEnabled(true);
            }
            return;
        }
    }

    // The wait ended: with bytes, or empty, as Wine ends it again and again
    // on a pseudo-terminal. After an empty one the next poll waits anew, so
    // such a line is read at the poll's pace, not in a loop.
    void on_comm_event() {
        notifier_->setEnabled(false);
        waiting_ = false;
        DWORD unused = 0;
        GetOverlappedResult(handle_, &wait_, &unused, FALSE);
        const std::size_t before = received_.size();
        if (read_waiting() && received_.size() > before) arm_wait();
        event_();
    }

    template <typename Change>
    bool change_dcb(Change change) {
        if (lost_) return false;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(handle_, &dcb)) return false;
        dcb.fBinary = TRUE;
        dcb.fAbortOnError = FALSE;
        dcb.fNull = FALSE;
        dcb.fErrorChar = FALSE;
        change(dcb);
        return SetCommState(handle_, &dcb) != 0;
    }

    // The device went away: reported until the port is released.
    void gone() {
        lost_ = true;
        if (notifier_) notifier_->setEnabled(false);
    }

    void close() {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        if (notifier_) notifier_->setEnabled(false);
        if (waiting_) {
            // The pending wait ends when the mask changes; let it finish
            // before its OVERLAPPED goes.
            SetCommMask(handle_, 0);
            DWORD unused = 0;
            CancelIoEx(handle_, &wait_);
            GetOverlappedResult(handle_, &wait_, &unused, TRUE);
            waiting_ = false;
        }
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

    std::function<void()> event_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    Event wait_event_;
    Event write_event_;
    Event read_event_;
    OVERLAPPED wait_{};
    DWORD mask_ = 0;
    bool waiting_ = false;
    bool lost_ = false;
    std::unique_ptr<QWinEventNotifier> notifier_;
    std::deque<unsigned char> received_;
};

}  // namespace

OpenedLine open_serial_line(const QString& path, std::function<void()> event) {
    auto line = std::make_unique<Win32SerialLine>(std::move(event));
    OpenedLine opened;
    if (line->open(path, opened.in_use)) opened.line = std::move(line);
    return opened;
}
