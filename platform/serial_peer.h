#pragma once
// A serial-port control whose far end is a simulated device in the same program,
// so protocol code can be run against a simulated chiller or calibrator without
// a pseudo-terminal. It behaves as the real control does (port numbers, modes,
// whole-buffer reads, error numbers); only the device below it is simulated.
#include <functional>

#include "platform/serial_port.h"

// The simulated device at the other end of a link.
class SerialPeer {
  public:
    virtual ~SerialPeer() = default;
    // Bytes the program wrote.
    virtual void Receive(const QByteArray& bytes) = 0;
    // Bytes the device has sent since the last call; asked whenever the program
    // polls, so a device that answers late looks at AppClock() here.
    virtual QByteArray Send() = 0;
    // Whether the device holds a reply that is not due yet: a link that serves it from a
    // thread of its own then asks Send again soon, and otherwise sleeps until input comes.
    virtual bool ReplyPending() { return false; }
};

class PeerSerialPort : public SerialPort {
  public:
    // peerAt gives the device on COM n, or nullptr when that port does not exist.
    // The peers are not owned and must outlive the open port.
    explicit PeerSerialPort(std::function<SerialPeer*(int comPort)> peerAt) : peerAt_(std::move(peerAt)) {}

  protected:
    void DeviceOpen(int comPort, const SerialSettings& settings) override;
    void DeviceApply(const SerialSettings&) override {}
    void DeviceClose() override { peer_ = nullptr; }
    void DeviceWrite(const QByteArray& bytes) override { peer_->Receive(bytes); }
    QByteArray DeviceRead() override { return peer_->Send(); }
    void DeviceClearInput() override { peer_->Send(); }

  private:
    std::function<SerialPeer*(int)> peerAt_;
    SerialPeer* peer_ = nullptr;
};
