#include "platform/serial/qt_serial_port.h"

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

void QtSerialPort::Close() {
  if (!port_->isOpen()) return;
  port_->setDataTerminalReady(false);
  port_->setRequestToSend(false);
  port_->close();
  port_->clearError();
}

}  // namespace corvane
