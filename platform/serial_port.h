#pragma once
// The serial-port control the chiller and calibrator code talks through: a port
// number, a settings text such as "9600,N,8,1", opening and closing, text or byte
// input, whole-buffer reads, the input count and writes. Reads never wait: every
// InBufferCount and Input takes in what has arrived by then, so callers poll in
// their own loops and let events in between, as they always have.
//
// Failures throw OrvalisError with the control's own error numbers and texts, so
// the protocol code's error handlers can pass over or report them.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/errors.h"

// The error with its number and the control's text for it (kErrDeviceIO for a failed write).
OrvalisError SerialError(int number);

// The settings text "baud,parity,data bits,stop bits".
struct SerialSettings {
    enum class StopBits { One, OneAndHalf, Two };
    int baud = 9600;
    char parity = 'N';  // N none, E even, O odd, M mark, S space
    int dataBits = 8;   // 5 to 8
    StopBits stopBits = StopBits::One;

    // Blanks around the fields and the letter case of the parity are accepted;
    // anything else that is not four valid fields gives nothing.
    static std::optional<SerialSettings> Parse(const QString& text);
    QString ToString() const;  // "9600,N,8,1"
    bool operator==(const SerialSettings&) const = default;
};

enum class SerialInputMode { Text = 0, Binary = 1 };

// The control's behaviour is implemented once here; a subclass supplies only the
// device below it (a real port, or a simulated peer in tests and the simulator).
class SerialPort {
  public:
    virtual ~SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port number 1 to 16; not while the port is open (8000); outside the range 8002.
    void SetCommPort(int comPort);
    int CommPort() const { return commPort_; }

    // Applied at once when the port is open; a bad text throws 380.
    void SetSettings(const QString& text);
    QString Settings() const { return settings_.ToString(); }

    // Opening: 8002 when COM n has no device, 8005 when the port is in use or
    // already open, 8015 when the settings cannot be applied. Closing a closed port does nothing.
    void SetPortOpen(bool open);
    bool PortOpen() const { return open_; }

    void SetInputMode(SerialInputMode mode) { mode_ = mode; }
    SerialInputMode InputMode() const { return mode_; }

    // Characters (bytes) one Input returns at most; 0 returns the whole buffer.
    void SetInputLen(int length);
    int InputLen() const { return inputLen_; }

    // The following need an open port (8018 otherwise).
    int InBufferCount();
    // Empties the input buffer, including what the device still held (InBufferCount = 0).
    void ClearInBuffer();
    // What has arrived, up to InputLen: a QString (Windows-1252, one character per
    // byte, null bytes kept) in text mode, a QByteArray in byte mode; empty when nothing came.
    QVariant Input();
    void Output(const QByteArray& bytes);
    void Output(const QString& text);  // written in Windows-1252
    void Output(const char* bytes) { Output(QByteArray(bytes)); }

  protected:
    SerialPort() = default;
    // Each throws OrvalisError on failure.
    virtual void DeviceOpen(int comPort, const SerialSettings& settings) = 0;
    virtual void DeviceApply(const SerialSettings& settings) = 0;  // while open
    virtual void DeviceClose() = 0;                                // never throws
    virtual void DeviceWrite(const QByteArray& bytes) = 0;
    virtual QByteArray DeviceRead() = 0;  // what has arrived; never waits
    virtual void DeviceClearInput() = 0;

  private:
    void RequireOpen() const;
    void TakeIn();

    int commPort_ = 1;
    SerialSettings settings_;
    bool open_ = false;
    SerialInputMode mode_ = SerialInputMode::Text;
    int inputLen_ = 0;
    QByteArray received_;
};

// Where the program gets its serial-port controls. The default makes a QtSerialPort;
// tests and the simulator put in their own (for example a PeerSerialPort).
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;
std::unique_ptr<SerialPort> CreateSerialPort();
void SetSerialPortFactory(SerialPortFactory factory);  // empty restores the default

class ScopedSerialPortFactory {
  public:
    explicit ScopedSerialPortFactory(SerialPortFactory factory) { SetSerialPortFactory(std::move(factory)); }
    ~ScopedSerialPortFactory() { SetSerialPortFactory(nullptr); }
    ScopedSerialPortFactory(const ScopedSerialPortFactory&) = delete;
    ScopedSerialPortFactory& operator=(const ScopedSerialPortFactory&) = delete;
};
