#pragma once
// The serial-port control over a real device (QSerialPort). The port number is
// turned into a device path by SerialPortMap. No event loop is needed: each read
// polls the device without waiting, and each write waits until its bytes are out.
#include <QSerialPort>

#include "platform/serial_port.h"

class QtSerialPort : public SerialPort {
  public:
    QtSerialPort() = default;
    ~QtSerialPort() override;

  protected:
    void DeviceOpen(int comPort, const SerialSettings& settings) override;
    void DeviceApply(const SerialSettings& settings) override;
    void DeviceClose() override;
    void DeviceWrite(const QByteArray& bytes) override;
    QByteArray DeviceRead() override;
    void DeviceClearInput() override;

  private:
    QSerialPort port_;
};
