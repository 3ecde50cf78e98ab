#pragma once
#include "sensorlib/psykra_transport.h"

struct hid_device_;

namespace Psykra {

// The real sensor through hidapi's hidraw backend. One handle serves commands and answers.
class HidTransport final : public SensorTransport {
  public:
    HidTransport() = default;
    HidTransport(const HidTransport&) = delete;
    HidTransport& operator=(const HidTransport&) = delete;
    ~HidTransport() override;

    std::vector<HidDevice> Enumerate(uint16_t vendor, uint16_t product) override;
    bool Open(const std::string& path) override;
    void Close() override;
    bool Write(std::span<const uint8_t> report) override;
    int Read(std::span<uint8_t> buffer, int timeoutMs) override;
    void Pause(int ms) override;

  private:
    hid_device_* device_ = nullptr;
    bool used_ = false;
};

}  // namespace Psykra
