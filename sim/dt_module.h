#pragma once
// The simulated Data Translation module of the older instruments: its analog inputs are
// the simulated instrument's channels, its digital-output port drives the heater power
// stage (bits 0 and 1), the status lamp (2), the heaters line (3) and its complement (4),
// and its digital-input port reads the hi-limit and coolant-flow signals (bits 0 to 2).
#include <utility>
#include <vector>

#include "instrument/daq/dt/dt_module.h"

namespace Sim {

class SimulatedDtModule : public DtBackend {
  public:
    QStringList BoardNames() override { return boards_; }
    double SampleVolts(int channel) override;
    void SetAnalogOut(int channel, double volts) override;
    void WriteDigitalPort(unsigned value) override;
    unsigned ReadDigitalPort() override;
    int TakeErrorEvent() override { return std::exchange(errorEvent_, 0); }

    // The running acquisition meets this error (a Dt::ErrorEvent) when its next buffer
    // is due, instead of filling it.
    void InjectErrorEvent(int event) { errorEvent_ = event; }

    // The boards the module's driver lists (tests: none, another model ...).
    void SetBoardNames(const QStringList& names) { boards_ = names; }
    // The last value written to the digital-output port (-1: none yet).
    int LastPortValue() const { return lastPort_; }
    // Every value written to the port, in order, since a test asked for them
    // (KeepPortWrites starts afresh); the program under --simulate asks for none, so
    // nothing piles up while it runs.
    void KeepPortWrites();
    const std::vector<int>& PortWrites() const { return ports_; }

  private:
    QStringList boards_{QStringLiteral("DT9804")};
    int lastPort_ = -1;
    bool keepPorts_ = false;
    std::vector<int> ports_;
    int errorEvent_ = 0;
};

// The one simulated module of the process.
SimulatedDtModule& TheSimulatedDtModule();

}  // namespace Sim
