/*
 * Carries out the serial control's rules once, over the Device hooks a subclass supplies. Reads
 * are polled: each InBufferCount or Input appends what the device has delivered to received_, and
 * Input takes bytes from its front. open_ changes only after the device call succeeds, and
 * settings_ changes only after a successful apply, so a throw leaves both as they were.
 * CreateSerialPort makes each new control through the installed factory or, with none, a
 * QtSerialPort.
 */
#include "platform/serial_port.h"

#include <QStringList>

#include "platform/qt_serial_port.h"
#include "platform/text_file.h"

OrvalisError SerialError(int number) {
    switch (number) {
        case kErrInvalidPropertyValue:
            return OrvalisError(number, "Invalid property value");
        case kErrComPortOpen:
            return OrvalisError(number, "Operation not valid while the port is opened");
        case kErrComPortInvalid:
            return OrvalisError(number, "Invalid port number");
        case kErrComPortAlreadyOpen:
            return OrvalisError(number, "Port already open");
        case kErrComNoOpen:
            return OrvalisError(number, "The device is not open");
        case kErrComSetCommStateFailed:
            return OrvalisError(number, "Could not set comm state");
        case kErrComPortNotOpen:
            return OrvalisError(number, "Operation valid only when the port is open");
        case kErrComReadError:
            return OrvalisError(number, "Error reading comm device");
        default:
            // Any number not listed above becomes the generic device I/O error.
            return OrvalisError(kErrDeviceIO, "Device I/O error");
    }
}

// Example: " 9600, e ,7,1.5" gives baud 9600, parity 'E', 7 data bits and one and a half stop
// bits. A text without exactly three commas is refused.
std::optional<SerialSettings> SerialSettings::Parse(const QString& text) {
    const QStringList f = text.split(',');
    if (f.size() != 4) return std::nullopt;
    SerialSettings s;
    const QString baud = f[0].trimmed();
    bool ok = false;
    s.baud = baud.toInt(&ok);
    // toInt takes a sign; the control takes digits only.
    if (!ok || s.baud <= 0 || !baud[0].isDigit()) return std::nullopt;

    const QString parity = f[1].trimmed().toUpper();
    // The size check comes first, so an empty field is not accepted as a substring of "NEOMS".
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity)) return std::nullopt;
    s.parity = parity[0].toLatin1();

    const QString data = f[2].trimmed();
    if (data.size() != 1 || data[0] < '5' || data[0] > '8') return std::nullopt;
    s.dataBits = data[0].digitValue();

    const QString stop = f[3].trimmed();
    if (stop == "1")
        s.stopBits = StopBits::One;
    else if (stop == "1.5")
        s.stopBits = StopBits::OneAndHalf;
    else if (stop == "2")
        s.stopBits = StopBits::Two;
    else
        return std::nullopt;
    return s;
}

QString SerialSettings::ToString() const {
    // Any value that is neither One nor Two is written as "1.5".
    const char* stop = stopBits == StopBits::One ? "1" : stopBits == StopBits::Two ? "2" : "1.5";
    return QString("%1,%2,%3,%4").arg(baud).arg(QChar(parity)).arg(dataBits).arg(stop);
}

void SerialPort::SetCommPort(int comPort) {
    if (open_) throw SerialError(kErrComPortOpen);
    if (comPort < 1 || comPort > 16) throw SerialError(kErrComPortInvalid);
    commPort_ = comPort;
}

void SerialPort::SetSettings(const QString& text) {
    const std::optional<SerialSettings> s = SerialSettings::Parse(text);
    if (!s) throw SerialError(kErrInvalidPropertyValue);
    // While the port is closed the settings are only stored. They reach the device at the next
    // DeviceOpen.
    if (open_) {
        try {
            DeviceApply(*s);
        } catch (const OrvalisError&) {
            // Part of the new settings may have taken; put the old ones back.
            try {
                // A failed rollback is ignored so that the first error is the one rethrown.
                DeviceApply(settings_);
            } catch (const OrvalisError&) {
            }
            throw;
        }
    }
    settings_ = *s;
}

void SerialPort::SetPortOpen(bool open) {
    if (open == open_) {
        if (open) throw SerialError(kErrComPortAlreadyOpen);
        return;
    }
    // Cleared on both opening and closing, so bytes from an earlier session never appear after a
    // reopen.
    received_.clear();
    if (open) {
        DeviceOpen(commPort_, settings_);
        // Set only after DeviceOpen returns, so an open that throws leaves the port closed.
        open_ = true;
    } else {
        open_ = false;
        DeviceClose();
    }
}

void SerialPort::SetInputLen(int length) {
    if (length < 0) throw SerialError(kErrInvalidPropertyValue);
    inputLen_ = length;
}

void SerialPort::RequireOpen() const {
    if (!open_) throw SerialError(kErrComPortNotOpen);
}

void SerialPort::TakeIn() {
    RequireOpen();
    // The bytes stay buffered until Input or ClearInBuffer takes them.
    received_ += DeviceRead();
}

int SerialPort::InBufferCount() {
    TakeIn();
    return int(received_.size());
}

void SerialPort::ClearInBuffer() {
    RequireOpen();
    DeviceClearInput();
    received_.clear();
}

QVariant SerialPort::Input() {
    TakeIn();
    // Example: with InputLen 4 and 10 bytes buffered, Input returns 4 and leaves 6. With InputLen
    // 0 it returns all 10.
    const qsizetype n = inputLen_ > 0 ? std::min<qsizetype>(inputLen_, received_.size()) : received_.size();
    const QByteArray bytes = received_.left(n);
    received_.remove(0, n);
    if (mode_ == SerialInputMode::Binary) return bytes;
    return TextFile::DecodeCp1252(bytes);
}

void SerialPort::Output(const QByteArray& bytes) {
    RequireOpen();
    // An empty write never reaches the device.
    if (!bytes.isEmpty()) DeviceWrite(bytes);
}

void SerialPort::Output(const QString& text) { Output(TextFile::EncodeCp1252(text)); }

namespace {
SerialPortFactory& Factory() {
    static SerialPortFactory factory;
    return factory;
}
}  // namespace

std::unique_ptr<SerialPort> CreateSerialPort() {
    // Each call makes a new control, through the factory when one is set.
    if (Factory()) return Factory()();
    return std::make_unique<QtSerialPort>();
}

void SetSerialPortFactory(SerialPortFactory factory) { Factory() = std::move(factory); }
