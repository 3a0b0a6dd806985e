#include "platform/serial/qt_serial_port.h"

#include <termios.h>

#include <QSerialPort>
#include <QString>

namespace corvane {
namespace {

// The driver's receive buffer is of no use to us: nothing is read. Bounding it keeps a device
// that talks back from filling memory while the port is open.
constexpr qint64 kReadBufferBytes = 4096;

std::string Failure(const std::string& device, const QSerialPort& port) {
  return "Cannot open serial port " + device + ": " + port.errorString().toStdString();
}

// Sets HUPCL on the open port: when the last descriptor of the device closes, also because
// the process died or was killed, the kernel drops DTR and RTS. Without it a crash would leave
// a radio keyed until someone pulls the cable.
bool SetHangUpOnClose(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  if ((settings.c_cflag & HUPCL) != 0) return true;
  settings.c_cflag |= HUPCL;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

QtSerialPort::QtSerialPort() : port_(std::make_unique<QSerialPort>()) {}

QtSerialPort::~QtSerialPort() {
  Close();
}

bool QtSerialPort::Open(const std::string& device, std::string& error) {
  if (port_->isOpen()) {
    error = "Serial port " + port_->portName().toStdString() + " is already open";
    return false;
  }
  if (device.empty()) {
    error = "No serial port is set";
    return false;
  }
  port_->setPortName(QString::fromStdString(device));
  port_->setBaudRate(QSerialPort::Baud19200);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  port_->setReadBufferSize(kReadBufferBytes);
  // QSerialPort takes the device exclusively (a lock file and TIOCEXCL on Unix).
  if (!port_->open(QIODevice::ReadWrite)) {
    error = Failure(device, *port_);
    port_->clearError();
    return false;
  }
  if (!SetHangUpOnClose(static_cast<int>(port_->handle()))) {
    error = "Cannot open serial port " + device + ": hang-up on close cannot be set";
    Close();
    return false;
  }
  if (!port_->setDataTerminalReady(true) || !port_->setRequestToSend(true)) {
    // A device without modem lines (a pseudo-terminal, for one) cannot key anything.
    error = Failure(device, *port_);
    Close();
    return false;
  }
  return true;
}

bool QtSerialPort::IsOpen() const {
  return port_->isOpen();
}

bool QtSerialPort::LinesUp() const {
  if (!port_->isOpen()) return false;
  const QSerialPort::PinoutSignals lines = port_->pinoutSignals();
  const bool up = lines.testFlag(QSerialPort::DataTerminalReadySignal) &&
                  lines.testFlag(QSerialPort::RequestToSendSignal);
  port_->clearError();
  return up;
}

std::optional<bool> QtSerialPort::Cts() const {
  if (!port_->isOpen()) return std::nullopt;
  const QSerialPort::PinoutSignals lines = port_->pinoutSignals();
  const bool failed = port_->error() != QSerialPort::NoError;
  port_->clearError();
  if (failed) return std::nullopt;
  return lines.testFlag(QSerialPort::ClearToSendSignal);
}

void QtSerialPort::Close() {
  if (!port_->isOpen()) return;
  port_->setDataTerminalReady(false);
  port_->setRequestToSend(false);
  port_->close();
  port_->clearError();
}

}  // namespace corvane
