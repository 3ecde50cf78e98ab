#pragma once
// The simulated sensor: answers the command reports as the real sensor does, from the
// environment, which the simulated instrument (or a test) sets and may change at any time:
//   PSYKRA_SIMULATE=1            use it instead of the USB sensor (checked at each search)
//   PSYKRA_SIM_TEMP, PSYKRA_SIM_RH  room temperature in degrees Celsius and humidity in percent
//                                (default 25 and 50)
//   PSYKRA_SIM_TEMP_WORD, PSYKRA_SIM_RH_WORD  raw answer words instead, for exact conversions
//   PSYKRA_SIM_FAULT             none, nodevice (not plugged in), short (answers too short),
//                                removed (unplugged while an answer is awaited; stays away until
//                                the fault is changed), timeout (never answers)
#include <optional>

#include "sensorlib/psykra_report.h"
#include "sensorlib/psykra_transport.h"

namespace Psykra {

bool SimulationSelected();

class SimulatedSensor final : public SensorTransport {
  public:
    std::vector<HidDevice> Enumerate(uint16_t vendor, uint16_t product) override;
    bool Open(const std::string& path) override;
    void Close() override;
    bool Write(std::span<const uint8_t> report) override;
    int Read(std::span<uint8_t> buffer, int timeoutMs) override;
    void Pause(int) override {}  // it answers at once

  private:
    bool Present();

    bool open_ = false;
    bool removed_ = false;
    std::optional<Answer> pending_;
};

}  // namespace Psykra
