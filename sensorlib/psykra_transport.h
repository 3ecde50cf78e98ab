#pragma once
// What the library needs of the USB HID layer. The real sensor is reached through hidapi;
// the simulated sensor takes its place for the simulated instrument and the tests.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Psykra {

struct HidDevice {
    std::string path;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t release = 0;  // the HID version number
};

class SensorTransport {
  public:
    virtual ~SensorTransport() = default;
    // Present devices with this vendor and product, in the system's order.
    virtual std::vector<HidDevice> Enumerate(uint16_t vendor, uint16_t product) = 0;
    virtual bool Open(const std::string& path) = 0;
    virtual void Close() = 0;
    // One output report, report ID first; false when the device did not take it.
    virtual bool Write(std::span<const uint8_t> report) = 0;
    // One input report as the HID layer hands it over: its length, 0 when none came
    // within the time-out, negative when the read failed.
    virtual int Read(std::span<uint8_t> buffer, int timeoutMs) = 0;
    // The sensor's measuring time between a command and the reading of its answer.
    virtual void Pause(int ms) = 0;
};

}  // namespace Psykra
