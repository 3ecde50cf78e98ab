#include "platform/qt_serial_port.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "platform/serial_port_map.h"

namespace {

bool Configure(QSerialPort& port, const SerialSettings& s) {
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity) {
        case 'E':
            parity = QSerialPort::EvenParity;
            break;
        case 'O':
            parity = QSerialPort::OddParity;
            break;
        case 'M':
            parity = QSerialPort::MarkParity;
            break;
        case 'S':
            parity = QSerialPort::SpaceParity;
            break;
        default:
            break;
    }
    QSerialPort::StopBits stop = QSerialPort::OneStop;
    if (s.stopBits == SerialSettings::StopBits::Two) stop = QSerialPort::TwoStop;
    if (s.stopBits == SerialSettings::StopBits::OneAndHalf) stop = QSerialPort::OneAndHalfStop;
    const bool ok = port.setBaudRate(s.baud) && port.setDataBits(QSerialPort::DataBits(s.dataBits)) &&
                    port.setParity(parity) && port.setStopBits(stop) &&
                    port.setFlowControl(QSerialPort::NoFlowControl);
    port.clearError();
    return ok;
}

}  // namespace

QtSerialPort::~QtSerialPort() {
    if (port_.isOpen()) port_.close();
}

void QtSerialPort::DeviceOpen(int comPort, const SerialSettings& settings) {
    const QString path = SerialPortMap::DevicePath(comPort);
    if (path.isEmpty() || !QFileInfo::exists(path)) throw SerialError(kErrComPortInvalid);
    port_.setPortName(path);
    Configure(port_, settings);  // recorded only; open applies them
    if (port_.open(QIODevice::ReadWrite)) {
        // Open does not tell when the device took other settings than asked;
        // setting them on the open port does.
        if (Configure(port_, settings)) return;
        port_.close();
        throw SerialError(kErrComSetCommStateFailed);
    }
    const QSerialPort::SerialPortError e = port_.error();
    port_.clearError();
    switch (e) {
        case QSerialPort::DeviceNotFoundError:
            throw SerialError(kErrComPortInvalid);
        // Held by another program (lock file or exclusive mode), or not ours to open.
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            throw SerialError(kErrComPortAlreadyOpen);
        case QSerialPort::UnsupportedOperationError:
            throw SerialError(kErrComSetCommStateFailed);
        default:
            throw SerialError(kErrComNoOpen);
    }
}

void QtSerialPort::DeviceApply(const SerialSettings& settings) {
    if (!Configure(port_, settings)) throw SerialError(kErrComSetCommStateFailed);
}

void QtSerialPort::DeviceClose() {
    port_.close();
    port_.clearError();
}

void QtSerialPort::DeviceWrite(const QByteArray& bytes) {
    if (port_.write(bytes) != bytes.size()) {
        port_.clearError();
        throw SerialError(kErrDeviceIO);
    }
    // Without an event loop nothing leaves until we wait for it. Allow twice the
    // time on the wire (ten bits a byte) plus half a second.
    const qint64 budgetMs = 500 + bytes.size() * 20000LL / std::max(port_.baudRate(), 1);
    QElapsedTimer timer;
    timer.start();
    while (port_.bytesToWrite() > 0) {
        const qint64 left = budgetMs - timer.elapsed();
        if (left <= 0 || !port_.waitForBytesWritten(int(left))) {
            port_.clear(QSerialPort::Output);
            port_.clearError();
            throw SerialError(kErrDeviceIO);
        }
    }
}

QByteArray QtSerialPort::DeviceRead() {
    // Take in whatever the device holds now; a zero wait never blocks.
    for (int i = 0; i < 8 && port_.waitForReadyRead(0); ++i) {
    }
    const QSerialPort::SerialPortError e = port_.error();
    port_.clearError();  // the empty poll leaves a time-out behind
    QByteArray data = port_.readAll();
    if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError) throw SerialError(kErrComReadError);
    return data;
}

void QtSerialPort::DeviceClearInput() {
    port_.clear(QSerialPort::Input);
    port_.readAll();
    port_.clearError();
}
