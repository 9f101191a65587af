/*
 * Runs one serial device through QSerialPort and reports arriving bytes and loss through a single
 * callback. Opening goes in steps: the device is claimed through serial_platform, then the port is
 * opened and its input cleared, and only then are the signals connected. Once an error shows the
 * device gone, lost_ stays set and reading, writing and the byte count answer from it without
 * asking the port.
 */
#include "link/serial_line.h"

#include "link/serial_platform.h"

#include <QSerialPort>

namespace {

class QtSerialLine : public SerialLine {
  public:
    explicit QtSerialLine(std::function<void()> event) : event_(std::move(event)) {}
    // The port closes before the claim goes, so the device is never free to others while it is
    // still open here.
    ~QtSerialLine() override {
        serial_.close();
        serial_platform::release_device(claim_);
    }
    QtSerialLine(const QtSerialLine&) = delete;
    QtSerialLine& operator=(const QtSerialLine&) = delete;

    // false when it cannot be opened, with in_use set when another program has it.
    bool open(const QString& path, bool& in_use) {
        claim_ = serial_platform::claim_device(path);
        in_use = claim_.in_use;
        // A claim that failed for another reason does not stop the opening: QSerialPort tries too,
        // and its error decides.
        if (in_use) return false;
        serial_.setPortName(path);
        if (!serial_.open(QIODevice::ReadWrite)) {
            in_use = serial_platform::refused_as_in_use(serial_.error(), path);
            return false;
        }
        // What the device held before this opening is not for this opening.
        serial_.clear(QSerialPort::Input);
        // Connected after the opening, so an error of the opening itself is returned and not
        // signalled as a loss.
        QObject::connect(&serial_, &QSerialPort::errorOccurred, &serial_,
                         [this](QSerialPort::SerialPortError e) {
                             // Testing lost_ first means one call of the event for the loss,
                             // however many errors follow.
                             if (lost_ || !device_gone(e)) return;
                             lost_ = true;
                             // A hung-up line keeps waking the reader; closed
                             // once this signal has returned.
                             QMetaObject::invokeMethod(
                                 &serial_, [this] { serial_.close(); }, Qt::QueuedConnection);
                             event_();
                         });
        QObject::connect(&serial_, &QSerialPort::readyRead, &serial_, [this] { event_(); });
        return true;
    }

    bool set_no_flow_control() override {
        return serial_.setFlowControl(QSerialPort::NoFlowControl);
    }

    bool set_38400_baud() override { return serial_.setBaudRate(QSerialPort::Baud38400); }

    bool set_8n1() override {
        return serial_.setParity(QSerialPort::NoParity) &&
               serial_.setStopBits(QSerialPort::OneStop) && serial_.setDataBits(QSerialPort::Data8);
    }

    qint64 bytes_available() override { return lost_ ? -1 : serial_.bytesAvailable(); }

    bool lost() const override { return lost_; }

    int get_byte() override {
        char c = 0;
        if (lost_ || !serial_.getChar(&c)) return -1;
        // Through unsigned char, byte 0xFF comes back as 255 and not as -1, which means no byte.
        return static_cast<unsigned char>(c);
    }

    bool put_byte(unsigned char byte) override {
        if (lost_ || !serial_.putChar(static_cast<char>(byte))) return false;
        // putChar only fills a buffer; flush hands it to the device now instead of when the event
        // loop next runs.
        serial_.flush();
        return true;
    }

  private:
    // A resource error, or a read error on a line that has hung up.
    bool device_gone(QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError) return true;
        return e == QSerialPort::ReadError && serial_platform::line_hung_up(serial_);
    }

    std::function<void()> event_;
    serial_platform::DeviceClaim claim_;
    QSerialPort serial_;
    bool lost_ = false;
};

}  // namespace

OpenedLine open_serial_line(const QString& path, std::function<void()> event) {
    auto line = std::make_unique<QtSerialLine>(std::move(event));
    OpenedLine opened;
    // On failure the line is destroyed on return, which releases its claim; in_use still reaches
    // the caller.
    if (line->open(path, opened.in_use)) opened.line = std::move(line);
    return opened;
}
