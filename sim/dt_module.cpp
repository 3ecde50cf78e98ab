/*
 * Backs the DtBackend interface with the simulated instrument. Analog reads and writes pass
 * straight through to TheInstrument(). The digital-output port is split into five instrument
 * lines, and the digital-input port is assembled from three instrument signals. Each port write is
 * kept as the last value and, once KeepPortWrites has run, also appended to a list.
 */
#include "sim/dt_module.h"

#include "sim/instrument.h"

namespace Sim {

namespace {
// Digital-output port bit i drives this line of the instrument.
constexpr AuxLine kPortLines[] = {kStageA, kStageB, kLamp, kHeatersLine, kHeatersLineNot};
}  // namespace

double SimulatedDtModule::SampleVolts(int channel) { return TheInstrument().SampleVolts(channel); }

void SimulatedDtModule::SetAnalogOut(int channel, double volts) {
    TheInstrument().SetAnalogOut(channel, volts);
}

void SimulatedDtModule::KeepPortWrites() {
    keepPorts_ = true;
    ports_.clear();
}

void SimulatedDtModule::WriteDigitalPort(unsigned value) {
    lastPort_ = int(value);
    if (keepPorts_) ports_.push_back(lastPort_);
    for (int bit = 0; bit < 5; ++bit) TheInstrument().DriveAuxLine(kPortLines[bit], (value >> bit) & 1);
}

unsigned SimulatedDtModule::ReadDigitalPort() {
    unsigned value = 0;
    for (int bit : {kHiLimitTripped, kHiLimitClear, kNoFlow})
        if (TheInstrument().AuxLineLevel(bit)) value |= 1u << bit;
    return value;
}

SimulatedDtModule& TheSimulatedDtModule() {
    static SimulatedDtModule module;
    return module;
}

}  // namespace Sim
